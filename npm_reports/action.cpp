/*
 * Reads an action from JSON and writes it back, with one set of templates serving both the text
 * reader and the value reader. An object is gone through twice: a first pass over the held value
 * finds the tag, a second reads the record that the tag picks. An array is gone through once, tag
 * first and then the fields by position. Errors raised in these inner readers are given their
 * place in the outer document before they travel on.
 */
#include "npm_reports/action.hpp"

#include "npm_reports/positional.hpp"

#include <fmt/format.h>

namespace npm_reports::audit {

namespace {

enum class Tag { Install, Update, Review };

// Matches the tag exactly, so `Install` with a capital is an unknown variant. Both forms read
// their tag here, and each adds its own path step to an error: the key `action` or the index 0.
template <class R> Tag read_tag(R& r) {
  if (r.peek() != json::Token::String) {
    r.fail_invalid_type("variant identifier");
  }
  std::string_view text = r.read_string();
  if (text == "install") {
    return Tag::Install;
  }
  if (text == "update") {
    return Tag::Update;
  }
  if (text == "review") {
    return Tag::Review;
  }
  r.fail(fmt::format("unknown variant `{}`, expected one of `install`, `update`, `review`", text));
}

// The tag may come after the fields it governs, so the value is held and read twice from its
// start.
template <class R> Action read_object_form(R& r) {
  auto held = r.hold();
  std::optional<Tag> tag;
  {
    R first = r.reread(held);
    (void)first.peek();
    first.begin_object();
    // The loop goes on after the tag is found, so a second `action` anywhere later in the object
    // is still refused as a duplicate.
    for (auto key = first.first_key(); key; key = first.next_key()) {
      if (*key != "action") {
        first.skip_value();
        continue;
      }
      if (tag) {
        first.fail_at_key("duplicate field `action`");
      }
      try {
        tag = read_tag(first);
      } catch (json::Error& e) {
        if (r.tracks_path()) {
          e.add_outer_key("action");
        }
        throw;
      }
    }
    if (!tag) {
      first.fail("missing field `action`");
    }
  }
  R second = r.reread(held);
  try {
    switch (*tag) {
    case Tag::Install:
      return json::read<InstallAction>(second);
    case Tag::Update:
      return json::read<UpdateAction>(second);
    case Tag::Review:
      break;
    }
    // Review is handled after the switch, not inside it, so that every path through the function
    // ends in a return.
    return json::read<ReviewAction>(second);
  } catch (json::Error& e) {
    // The error comes from the reader over the held value; the outer reader relocates it before it
    // leaves.
    r.relocate(e);
    throw;
  }
}

// Reads the three fields that each variant starts with. The order of the calls is the array's
// order, so moving one changes which element fills which field.
template <class R>
void read_common(detail::Positional<R>& p, std::vector<Resolves>& resolves, std::string& module,
                 std::optional<std::uint32_t>& depth) {
  p.next([&](R& e) { ResolvesList::read(e, resolves); });
  p.next([&](R& e) { module = json::read<std::string>(e); });
  p.next([&](R& e) { depth = json::read<std::optional<std::uint32_t>>(e); });
}

// `more` tells whether an element follows the tag, which the caller has already consumed. The
// counts in the texts leave the tag out: an install has 5 fields, so its full array holds 6
// elements.
template <class R> Action read_fields(R& r, Tag tag, bool more) {
  switch (tag) {
  case Tag::Install: {
    InstallAction a;
    detail::Positional<R> p(r, "struct variant Action::Install with 5 elements", more);
    read_common(p, a.resolves, a.module, a.depth);
    p.next([&](R& e) { a.target = json::read<std::string>(e); });
    p.next([&](R& e) { a.is_major = json::read<bool>(e); });
    p.finish();
    return a;
  }
  case Tag::Update: {
    UpdateAction a;
    detail::Positional<R> p(r, "struct variant Action::Update with 4 elements", more);
    read_common(p, a.resolves, a.module, a.depth);
    p.next([&](R& e) { a.target = json::read<std::string>(e); });
    p.finish();
    return a;
  }
  case Tag::Review:
    break;
  }
  ReviewAction a;
  detail::Positional<R> p(r, "struct variant Action::Review with 3 elements", more);
  read_common(p, a.resolves, a.module, a.depth);
  p.finish();
  return a;
}

template <class R> Action read_array_form(R& r) {
  auto held = r.hold();
  R sub = r.reread(held);
  (void)sub.peek();
  sub.begin_array();
  if (!sub.first_element()) {
    sub.fail("missing field `action`");
  }
  Tag tag = Tag::Review;
  try {
    tag = read_tag(sub);
  } catch (json::Error& e) {
    if (r.tracks_path()) {
      e.add_outer_index(0);
    }
    throw;
  }
  // Steps past the tag before the fields are read. `["review"]` gives false here, while
  // `["review", [], "x", 2]` gives true and leaves three elements for resolves, module and depth.
  bool more = sub.next_element();
  try {
    return read_fields(sub, tag, more);
  } catch (json::Error& e) {
    r.relocate(e);
    throw;
  }
}

template <class R> Action read_action(R& r) {
  switch (r.peek()) {
  case json::Token::Object:
    return read_object_form(r);
  case json::Token::Array:
    return read_array_form(r);
  default:
    r.fail_invalid_type("internally tagged enum Action");
  }
}

// Needs an object already opened by the caller and leaves it open for the variant's own keys. An
// empty depth is left out altogether, not written as null.
void write_common(json::Writer& w, std::string_view tag, const std::vector<Resolves>& resolves,
                  const std::string& module, const std::optional<std::uint32_t>& depth) {
  w.key("action");
  w.string(tag);
  w.key("resolves");
  json::write(w, resolves);
  w.key("module");
  w.string(module);
  if (depth) {
    w.key("depth");
    w.number(static_cast<std::uint64_t>(*depth));
  }
}

} // namespace

void Action::write_debug(platform::debug::Writer& w) const {
  // The cast hands std::visit the std::variant base itself, so the call does not rest on library
  // support for types derived from a variant.
  std::visit([&](const auto& action) { platform::debug::write(w, action); },
             static_cast<const variant&>(*this));
}

} // namespace npm_reports::audit

namespace platform::json {

using npm_reports::audit::Action;

Action Codec<Action>::read(TextReader& r) {
  return npm_reports::audit::read_action(r);
}

Action Codec<Action>::read(ValueReader& r) {
  return npm_reports::audit::read_action(r);
}

void Codec<Action>::write(Writer& w, const Action& action) {
  using namespace npm_reports::audit;
  w.begin_object();
  if (const auto* a = std::get_if<InstallAction>(&action)) {
    write_common(w, "install", a->resolves, a->module, a->depth);
    w.key("target");
    w.string(a->target);
    // The JSON key is `isMajor`, as in the record's field list, though the member is `is_major`.
    w.key("isMajor");
    w.boolean(a->is_major);
  } else if (const auto* u = std::get_if<UpdateAction>(&action)) {
    write_common(w, "update", u->resolves, u->module, u->depth);
    w.key("target");
    w.string(u->target);
  } else if (const auto* v = std::get_if<ReviewAction>(&action)) {
    write_common(w, "review", v->resolves, v->module, v->depth);
  }
  w.end_object();
}

} // namespace platform::json
