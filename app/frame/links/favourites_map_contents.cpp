#include "app/frame/links/favourites_map_contents.h"

#include <cstdint>

#include "app/common/registered_messages.h"
#include "platform/window/message_loop.h"

void CFavouritesMapContents::SearchSilently(int dataNumber) {
  const HWND notify = store_.NotifyWindow();
  store_.SetNotifyWindow(0);
  const std::int32_t number = dataNumber;
  store_.SearchObjectByDtno(1, &number);
  store_.SetNotifyWindow(notify);
}

bool CFavouritesMapContents::SearchObjectByDtno(int dataNumber, int flags) {
  // The view's answer carries its own flags (edit, URL) on requester 2, so
  // the store's lookup runs without its own answer and this one is posted.
  const HWND notify = store_.NotifyWindow();
  if (notify == 0 || !plat::IsWindow(notify)) return false;
  SearchSilently(dataNumber);
  return plat::PostMessage(notify, VornNetForPC_SearchMyBox, kLocalAnswerCode, 2 | flags);
}

bool CFavouritesMapContents::FindQuietly(int dataNumber, tagSMYBOXDETAIL* out) {
  if (out == nullptr) return false;
  SearchSilently(dataNumber);
  return store_.GetDetailResult(0, out) == 1;
}
