// The CP932 codec that libxml2 uses for documents declared as Shift_JIS.
//
// libxml2 would hand "Shift_JIS" to iconv, whose Shift_JIS maps 0x5C to the
// yen sign and lacks the Windows extensions (NEC and IBM rows, the
// user-defined area). The system's text is CP932, so the Shift_JIS names
// are registered as aliases of a CP932 handler built on the text module.
#include <libxml/encoding.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/text/text.h"
#include "platform/xml/xml_internal.h"

namespace plat::xml {
namespace {

// CP932 -> UTF-8. Each input byte yields at most three output bytes, so the
// input is taken only as far as the output surely holds it, and never up
// to half of a double-byte character; libxml2 calls again for the rest.
int Cp932ToUtf8(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  if (out == nullptr || outlen == nullptr || inlen == nullptr) return -1;
  if (in == nullptr || *inlen <= 0) {
    *outlen = 0;
    *inlen = 0;
    return 0;
  }
  std::string_view src(reinterpret_cast<const char*>(in), static_cast<std::size_t>(*inlen));
  std::size_t take = std::min(src.size(), static_cast<std::size_t>(*outlen) / 3);
  std::size_t i = 0;
  while (i < take) {
    std::size_t n = text::IsLeadByte(static_cast<unsigned char>(src[i])) ? 2 : 1;
    if (i + n > take) break;
    i += n;
  }
  std::string utf8 = text::ToUtf8(src.substr(0, i));
  std::memcpy(out, utf8.data(), utf8.size());
  *outlen = static_cast<int>(utf8.size());
  *inlen = static_cast<int>(i);
  return *outlen;
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// UTF-8 -> CP932, one character at a time. A character CP932 lacks stops
// the call with -2; libxml2 then writes it as a character reference.
int Utf8ToCp932(unsigned char* out, int* outlen, const unsigned char* in, int* inlen) {
  if (out == nullptr || outlen == nullptr || inlen == nullptr) return -1;
  if (in == nullptr || *inlen <= 0) {
    *outlen = 0;
    *inlen = 0;
    return 0;
  }
  const std::size_t inSize = static_cast<std::size_t>(*inlen);
  const std::size_t outSize = static_cast<std::size_t>(*outlen);
  std::size_t i = 0, o = 0;
  int result = 0;
  while (i < inSize) {
    std::size_t n = Utf8Length(in[i]);
    if (n == 1) {
      if (o + 1 > outSize) break;
      out[o++] = in[i++];
      continue;
    }
    if (n == 0) {
      result = -2;
      break;
    }
    if (i + n > inSize) break;  // the rest comes with the next call
    bool lossless = false;
    std::string sj = text::FromUtf8(std::string_view(reinterpret_cast<const char*>(in + i), n), &lossless);
    if (!lossless) {
      result = -2;
      break;
    }
    if (o + sj.size() > outSize) break;
    std::memcpy(out + o, sj.data(), sj.size());
    o += sj.size();
    i += n;
  }
  *inlen = static_cast<int>(i);
  *outlen = static_cast<int>(o);
  return result == 0 ? static_cast<int>(o) : result;
}

void RegisterCp932() {
  // Another copy of this layer in the process (each shared library carries
  // its own) may have registered the handler already; iconv's answer for
  // the name has no input function and is released again.
  xmlCharEncodingHandlerPtr found = xmlFindCharEncodingHandler("CP932");
  bool registered = found != nullptr && found->input != nullptr && found->output != nullptr;
  if (found != nullptr && !registered) xmlCharEncCloseFunc(found);
  if (!registered) xmlNewCharEncodingHandler("CP932", Cp932ToUtf8, Utf8ToCp932);
  static const char* const kAliases[] = {"SHIFT_JIS",    "SHIFT-JIS", "SJIS",   "X-SJIS",      "MS_KANJI",
                                         "WINDOWS-31J", "CSSHIFTJIS", "MS932", "WINDOWS-932", "CSWINDOWS31J"};
  for (const char* alias : kAliases) xmlAddEncodingAlias("CP932", alias);
}

}  // namespace

void EnsureLibraryReady() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    RegisterCp932();
  });
}

}  // namespace plat::xml
