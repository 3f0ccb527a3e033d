// CVistrel: engine, server, data-file, area-download and traffic members.
#include "app/frame/vistrel.h"
#include "app/frame/vistrel_args.h"

using plat::component::Value;
using vistrel_args::Str;
using L = CVistrel::L;

// As with the other members here that return CallLong's value, -1 means that the call failed or
// its result was not a number; any other value is the control's own answer.
L CVistrel::Initalize() { return CallLong(10); }

L CVistrel::ClearCache() { return CallLong(11); }

// Sent as a Short, the type GetNetMode reads back through id 14.
L CVistrel::SetNetMode(std::int16_t shOnline) { return CallLong(13, {Value::Short(shOnline)}); }

L CVistrel::SetLayerFileNum(std::int16_t shLayerFileNum) { return CallLong(16, {Value::Short(shLayerFileNum)}); }

L CVistrel::SetScaleFileNum(std::int16_t shScaleFileNum) { return CallLong(28, {Value::Short(shScaleFileNum)}); }

// Str copies the text into the argument, so the view needs no terminating null.
L CVistrel::SetAID(std::string_view pszAID) { return CallLong(23, {Str(pszAID)}); }

L CVistrel::SetUID(std::string_view pszUID) { return CallLong(25, {Str(pszUID)}); }

L CVistrel::SetBoxServerInfo(std::string_view pszHostAddress, std::string_view pszCID, std::string_view pszSID) {
  // Three strings in a row: the compiler does not notice a swapped pair, so keep the order host,
  // CID, SID here and in SetMapServerInfo.
  return CallLong(24, {Str(pszHostAddress), Str(pszCID), Str(pszSID)});
}

L CVistrel::SetMapServerInfo(std::string_view pszHostAddress, std::string_view pszCID, std::string_view pszSID) {
  return CallLong(26, {Str(pszHostAddress), Str(pszCID), Str(pszSID)});
}

L CVistrel::UpdateServiceInfo() { return CallLong(41); }
L CVistrel::UpdateServiceInfoFromFile(std::string_view pszServiceInfoFile) {
  return CallLong(49, {Str(pszServiceInfoFile)});
}

L CVistrel::SetSecureRequests(std::int16_t shSecure) { return CallLong(101, {Value::Short(shSecure)}); }

L CVistrel::ReadLocalContentsFile() { return CallLong(62); }

L CVistrel::GetMapTotalSize() { return CallLong(63); }

// Nothing is returned, so a failure shows in LastCallStatus alone; the same goes for UpdateIcon.
void CVistrel::UpdateSymbol() { CallVoid(64); }

void CVistrel::UpdateIcon() { CallVoid(65); }

L CVistrel::SetDLPTelNo(std::string_view pszTelNo) { return CallLong(66, {Str(pszTelNo)}); }

std::string CVistrel::GetDLPTelNo() { return CallString(67); }

L CVistrel::SetDownloadArea(L lLongitude1, L lLatitude1, L lLongitude2, L lLatitude2, L lMapType) {
  // The two points go over as given, longitude before latitude; nothing here sorts them into
  // corners.
  return CallLong(72, {Value::Long(lLongitude1), Value::Long(lLatitude1), Value::Long(lLongitude2),
                       Value::Long(lLatitude2), Value::Long(lMapType)});
}

L CVistrel::GetDownloadMapSize(L lMapType, L* plWideSize, L* plRoadSize, L* plCitySize) {
  // The sizes are written straight into the caller's variables. Without a control they keep their
  // old values, so check the result before reading them.
  return CallLong(74, {Value::Long(lMapType), Value::Ref(plWideSize), Value::Ref(plRoadSize), Value::Ref(plCitySize)});
}

L CVistrel::DownloadMap(L lDownloadType) { return CallLong(75, {Value::Long(lDownloadType)}); }

L CVistrel::ReleaseDownloadArea() { return CallLong(76); }

L CVistrel::SetVicsFile(std::string_view pszFileName) { return CallLong(78, {Str(pszFileName)}); }

L CVistrel::ClearVicsFiles() { return CallLong(79); }

// Both values are outputs, passed by reference in the order odt, edt.
L CVistrel::GetVicsCgiParam(L* odt, L* edt) { return CallLong(81, {Value::Ref(odt), Value::Ref(edt)}); }

L CVistrel::SetVicsDispInfo(L lOpt, L lEmph) { return CallLong(82, {Value::Long(lOpt), Value::Long(lEmph)}); }
