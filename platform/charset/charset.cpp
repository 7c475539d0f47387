#include "platform/charset/charset.hpp"

#include "platform/http/message.hpp"
#include "platform/utf8/utf8.hpp"

#include <fmt/format.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <memory>

namespace platform::charset {
namespace {

struct ConverterClose {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

bool failed(UErrorCode status) {
  return status > U_ZERO_ERROR;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Opens the converter for `label`, or nothing. A comma would pass options to the converter
// (such as a locale or a version), which outside input must not choose.
Converter open_converter(std::string_view label) {
  const std::string name(trim(label));
  if (name.empty() || name.find(',') != std::string::npos || name.find('\0') != std::string::npos) {
    return nullptr;
  }
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name.c_str(), &status));
  if (failed(status)) {
    return nullptr;
  }
  const std::string_view canonical = ucnv_getName(converter.get(), &status);
  if (failed(status)) {
    return nullptr;
  }
  // The generic UTF-16 and UTF-32 converters would take a leading byte-order mark as a signal
  // and drop it; the text must keep it, so they read as little-endian, as the web does.
  const char* fixed = nullptr;
  if (canonical == "UTF-16") {
    fixed = "UTF-16LE";
  } else if (canonical == "UTF-32") {
    fixed = "UTF-32LE";
  }
  if (fixed != nullptr) {
    status = U_ZERO_ERROR;
    converter.reset(ucnv_open(fixed, &status));
    if (failed(status)) {
      return nullptr;
    }
  }
  return converter;
}

void replace_fault(const void* /*context*/, UConverterToUnicodeArgs* args,
                   const char* /*code_units*/, int32_t /*length*/, UConverterCallbackReason reason,
                   UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) {
    return; // reset, close and clone carry no input
  }
  static constexpr UChar k_replacement = 0xFFFD;
  *status = U_ZERO_ERROR;
  ucnv_cbToUWriteUChars(args, &k_replacement, 1, 0, status);
}

bool is_utf8(UConverter* converter) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string_view canonical = ucnv_getName(converter, &status);
  return !failed(status) && canonical == "UTF-8";
}

std::string convert(std::string_view bytes, UConverter* source) {
  UErrorCode status = U_ZERO_ERROR;
  const Converter target(ucnv_open("UTF-8", &status));
  if (failed(status)) {
    throw UnknownCharset("UTF-8");
  }
  // Every fault of the input becomes U+FFFD; some tables would substitute U+001A.
  ucnv_setToUCallBack(source, replace_fault, nullptr, nullptr, nullptr, &status);
  std::string out;
  out.reserve(bytes.size());
  std::array<UChar, 1024> pivot{};
  UChar* pivot_source = pivot.data();
  UChar* pivot_target = pivot.data();
  std::array<char, 8192> chunk{};
  const char* in = bytes.data();
  const char* const in_end = bytes.data() + bytes.size();
  for (;;) {
    char* target_pos = chunk.data();
    status = U_ZERO_ERROR;
    ucnv_convertEx(target.get(),
                   source,
                   &target_pos,
                   chunk.data() + chunk.size(),
                   &in,
                   in_end,
                   pivot.data(),
                   &pivot_source,
                   &pivot_target,
                   pivot.data() + pivot.size(),
                   /*reset=*/0,
                   /*flush=*/1,
                   &status);
    out.append(chunk.data(), static_cast<std::size_t>(target_pos - chunk.data()));
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      continue;
    }
    break;
  }
  // The callbacks substitute every fault, so what is left is a failure of the library itself;
  // the text is still shown rather than lost.
  return utf8::to_lossy(out);
}

} // namespace

std::string UnknownCharset::display() const {
  return fmt::format("unknown charset `{}`", m_label);
}

void UnknownCharset::write_debug(debug::Writer& w) const {
  w.tuple("UnknownCharset").field(m_label).finish();
}

std::optional<std::string> charset_of(std::optional<std::string_view> content_type) {
  if (!content_type) {
    return std::nullopt;
  }
  const auto media_type = http::parse_media_type(*content_type);
  if (!media_type) {
    return std::nullopt;
  }
  const auto charset = media_type->parameter("charset");
  if (!charset) {
    return std::nullopt;
  }
  return std::string(trim(*charset));
}

std::string to_utf8(std::string_view bytes, std::string_view label) {
  const Converter converter = open_converter(label);
  if (!converter) {
    throw UnknownCharset(std::string(label));
  }
  if (is_utf8(converter.get())) {
    return utf8::to_lossy(bytes);
  }
  return convert(bytes, converter.get());
}

std::string decode_body(std::string_view body, std::optional<std::string_view> content_type,
                        OnUnknown on_unknown) {
  const auto label = charset_of(content_type);
  if (!label) {
    return utf8::to_lossy(body);
  }
  try {
    return to_utf8(body, *label);
  } catch (const UnknownCharset&) {
    if (on_unknown == OnUnknown::Fail) {
      throw;
    }
    return utf8::to_lossy(body);
  }
}

} // namespace platform::charset
