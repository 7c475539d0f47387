#include "icinga2_client/api/query.hpp"

#include <string>

namespace icinga2_client::api::query {

namespace {

template <class J> void add_joins(platform::url::Url& url, const IcingaJoins<J>& joins) {
  using types::join_types::AllJoins;
  using types::join_types::SpecificJoins;
  std::vector<platform::url::QueryPair> pairs;
  if (std::holds_alternative<AllJoins>(joins)) {
    pairs.emplace_back("all_joins", "1");
  } else if (const auto* specific = std::get_if<SpecificJoins<J>>(&joins)) {
    for (J type : specific->full) {
      pairs.emplace_back("joins", std::string(word(type)));
    }
    for (const auto& [type, fields] : specific->partial) {
      for (const auto& field : fields) {
        pairs.emplace_back("joins", std::string(word(type)) + "." + field);
      }
    }
  }
  platform::url::append_query_pairs(url, pairs);
}

} // namespace

void add_joins_to_url(platform::url::Url& url,
                      const IcingaJoins<types::join_types::host::IcingaHostJoinTypes>& joins) {
  add_joins(url, joins);
}

void add_joins_to_url(
    platform::url::Url& url,
    const IcingaJoins<types::join_types::service::IcingaServiceJoinTypes>& joins) {
  add_joins(url, joins);
}

void add_meta_to_url(platform::url::Url& url, const std::vector<IcingaMetadataType>& meta) {
  std::vector<platform::url::QueryPair> pairs;
  pairs.reserve(meta.size());
  for (auto kind : meta) {
    pairs.emplace_back("meta", std::string(types::metadata::word(kind)));
  }
  platform::url::append_query_pairs(url, pairs);
}

platform::url::Url resolve(const platform::url::Url& base, std::string_view relative) {
  try {
    return base.join(relative);
  } catch (platform::url::ParseError& e) {
    throw error::Error(error::CouldNotParseUrlFragment{e});
  }
}

} // namespace icinga2_client::api::query
