#pragma once

#include "icinga2_client/error.hpp"
#include "icinga2_client/types/enums.hpp"
#include "icinga2_client/types/filter.hpp"
#include "icinga2_client/types/join_types.hpp"
#include "icinga2_client/types/metadata.hpp"
#include "platform/http/message.hpp"
#include "platform/url/url.hpp"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// The two object queries: hosts and services matching a filter, optionally with joined
// objects and metadata.
namespace icinga2_client::api::query {

using types::filter::IcingaFilter;
using types::join_types::IcingaJoins;
using types::metadata::IcingaMetadataType;

// Appends the join parameters: nothing for `NoJoins`, all_joins=1 for `AllJoins`, else one
// "joins" pair per full join in list order, then "joins=type.field" per partial field.
void add_joins_to_url(platform::url::Url& url,
                      const IcingaJoins<types::join_types::host::IcingaHostJoinTypes>& joins);
void add_joins_to_url(platform::url::Url& url,
                      const IcingaJoins<types::join_types::service::IcingaServiceJoinTypes>& joins);
// Appends one "meta" pair per kind, in list order.
void add_meta_to_url(platform::url::Url& url, const std::vector<IcingaMetadataType>& meta);

// Resolves `relative` against `base` (path-relative: the base's last segment is replaced, its
// query and fragment dropped); throws CouldNotParseUrlFragment.
platform::url::Url resolve(const platform::url::Url& base, std::string_view relative);

// A list query of one object kind. `Kind` is the kind its filter must have, `Path` the path
// relative to the base URL.
template <types::enums::IcingaObjectType Kind, class JoinType, const char* Path> class ListQuery {
public:
  std::optional<IcingaJoins<JoinType>> joins;
  std::optional<std::vector<IcingaMetadataType>> meta;
  std::optional<IcingaFilter> filter;

  // GET; never fails.
  platform::http::Method method() const { return platform::http::Method::Get; }
  // The path resolved against `base`, then the join and metadata parameters; throws
  // CouldNotParseUrlFragment for a base that cannot be a base ("mailto:x").
  platform::url::Url url(const platform::url::Url& base) const {
    platform::url::Url out = resolve(base, Path);
    if (joins) {
      add_joins_to_url(out, *joins);
    }
    if (meta) {
      add_meta_to_url(out, *meta);
    }
    return out;
  }
  // The filter when one is set; null otherwise (the request is then sent without a body).
  const IcingaFilter* request_body() const { return filter ? &*filter : nullptr; }

  class Builder {
  public:
    // Sets the filter slot, replacing an earlier filter.
    Builder& filter(IcingaFilter value) {
      m_filter = std::move(value);
      return *this;
    }
    Builder& joins(IcingaJoins<JoinType> value) {
      m_joins = std::move(value);
      return *this;
    }
    Builder& meta(std::vector<IcingaMetadataType> value) {
      m_meta = std::move(value);
      return *this;
    }
    // A query holding copies of the slots; throws FilterObjectTypeMismatch when the filter is
    // of another kind. The builder is left unchanged.
    ListQuery build() const {
      if (m_filter && m_filter->object_type != Kind) {
        throw error::Error(error::FilterObjectTypeMismatch{{{Kind}, m_filter->object_type}});
      }
      ListQuery out;
      out.joins = m_joins;
      out.meta = m_meta;
      out.filter = m_filter;
      return out;
    }

  private:
    std::optional<IcingaJoins<JoinType>> m_joins;
    std::optional<std::vector<IcingaMetadataType>> m_meta;
    std::optional<IcingaFilter> m_filter;
  };
};

inline constexpr char k_hosts_path[] = "v1/objects/hosts";
inline constexpr char k_services_path[] = "v1/objects/services";

namespace monitoring_objects::host {
// The hosts query.
using ListHosts = ListQuery<types::enums::IcingaObjectType::Host,
                            types::join_types::host::IcingaHostJoinTypes, k_hosts_path>;
using ListHostsBuilder = ListHosts::Builder;
} // namespace monitoring_objects::host

namespace monitoring_objects::service {
// The services query.
using ListServices = ListQuery<types::enums::IcingaObjectType::Service,
                               types::join_types::service::IcingaServiceJoinTypes, k_services_path>;
using ListServicesBuilder = ListServices::Builder;
} // namespace monitoring_objects::service

} // namespace icinga2_client::api::query
