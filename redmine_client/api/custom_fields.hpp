#pragma once

#include "platform/debug/debug.hpp"
#include "platform/json/json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace redmine_client::api::custom_fields {

// A custom-field value sent with a new issue. Written as {"id", "name" (null when absent),
// "value"} in this order.
struct CustomField {
  std::uint64_t id = 0;
  std::optional<std::string> name;
  std::string value;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("CustomField",
                        json::field("id", &CustomField::id),
                        json::optional("name", &CustomField::name).written_when_absent(),
                        json::field("value", &CustomField::value));
  }
  friend bool operator==(const CustomField&, const CustomField&) = default;
};

// A custom field that a project offers for issues.
struct CustomFieldName {
  std::uint64_t id = 0;
  std::string name;

  static constexpr auto json_record() {
    namespace json = platform::json;
    return json::record("CustomFieldName",
                        json::field("id", &CustomFieldName::id),
                        json::field("name", &CustomFieldName::name));
  }
};

// A custom field with its value as an issue or the account carries it. `multiple` holds a
// value only when it is true; `value` is one text for a single-valued field, a list for a
// multiple one (a lone text there counts as a list of one), absent when the field has no
// value. Read by its own rules (objects only,
// unknown keys refused, "multiple" decides the kind of "value").
struct CustomFieldEssentialsWithValue {
  std::uint64_t id = 0;
  std::string name;
  std::optional<bool> multiple;
  std::optional<std::vector<std::string>> value;

  void write_debug(platform::debug::Writer& w) const {
    w.record("CustomFieldEssentialsWithValue")
        .field("id", id)
        .field("name", name)
        .field("multiple", multiple)
        .field("value", value)
        .finish();
  }
};

} // namespace redmine_client::api::custom_fields

template <>
struct platform::json::Codec<redmine_client::api::custom_fields::CustomFieldEssentialsWithValue> {
  using Record = redmine_client::api::custom_fields::CustomFieldEssentialsWithValue;

  template <class R> static Record read(R& r) {
    constexpr std::string_view k_expected = "struct CustomFieldEssentialsWithValue";
    if (r.peek() != Token::Object) {
      r.fail_invalid_type(k_expected);
    }
    std::optional<std::uint64_t> id;
    std::optional<std::string> name;
    std::optional<bool> multiple;
    std::optional<std::string> text_value;
    std::optional<std::vector<std::string>> list_value;
    r.begin_object();
    for (auto key = r.first_key(); key; key = r.next_key()) {
      if (*key == "id") {
        if (id) {
          r.fail_at_key("duplicate field `id`");
        }
        id = Codec<std::uint64_t>::read(r);
      } else if (*key == "name") {
        if (name) {
          r.fail_at_key("duplicate field `name`");
        }
        name = Codec<std::string>::read(r);
      } else if (*key == "multiple") {
        if (multiple) {
          r.fail_at_key("duplicate field `multiple`");
        }
        multiple = Codec<bool>::read(r);
      } else if (*key == "value") {
        if (text_value || list_value) {
          r.fail_at_key("duplicate field `value`");
        }
        if (multiple && *multiple) {
          // Redmine 5.0 echoes a single value sent for a multiple field as a plain text in the
          // answer to a new issue; the issue is stored with the one value.
          if (r.peek() == Token::String) {
            list_value = std::vector<std::string>{std::string(r.read_string())};
          } else {
            list_value = Codec<std::vector<std::string>>::read(r);
          }
        } else {
          text_value = Codec<std::optional<std::string>>::read(r);
        }
      } else {
        r.fail_at_key(fmt::format(
            "unknown field `{}`, expected one of `id`, `name`, `multiple`, `value`", *key));
      }
    }
    if (!id) {
      r.fail("missing field `id`");
    }
    if (!name) {
      r.fail("missing field `name`");
    }
    Record out;
    out.id = *id;
    out.name = std::move(*name);
    if (!multiple && !list_value) {
      if (text_value) {
        out.value = std::vector<std::string>{std::move(*text_value)};
      }
      return out;
    }
    if (multiple && *multiple && list_value && !text_value) {
      out.multiple = true;
      out.value = std::move(list_value);
      return out;
    }
    r.fail("invalid combination of multiple and value");
  }

  // The form Redmine sends: "value" a text, or a list when "multiple" is true.
  static void write(Writer& w, const Record& v) {
    w.begin_object();
    w.key("id");
    w.number(v.id);
    w.key("name");
    w.string(v.name);
    if (v.multiple) {
      w.key("multiple");
      w.boolean(*v.multiple);
    }
    if (v.value) {
      w.key("value");
      if (v.multiple && *v.multiple) {
        Codec<std::vector<std::string>>::write(w, *v.value);
      } else if (!v.value->empty()) {
        w.string(v.value->front());
      } else {
        w.null();
      }
    }
    w.end_object();
  }
};
