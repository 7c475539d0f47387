#pragma once

#include "icinga2_client/types/query.hpp"
#include "src/markup/markup_format.hpp"

#include <string>
#include <string_view>

// The descriptions of Icinga2 hosts and services: links into the Icinga web frontend, the state
// of the last check and its output. Fixed words in English, lines ending with CR LF.
namespace ferrycat::icinga2 {

using icinga2_client::types::query::HostResult;
using icinga2_client::types::query::ServiceResult;

// Appends the host's description. `frontend_url` is joined as it stands (a trailing "/" gives
// "//host/show"); names go into the URLs unencoded.
void write_icinga_host_as_markup(std::string& text, markup::MarkupFormat format,
                                 std::string_view frontend_url, const HostResult& data);

// Appends the service's description: its host's lines, then its own.
void write_icinga_service_as_markup(std::string& text, markup::MarkupFormat format,
                                    std::string_view frontend_url, const ServiceResult& data);

} // namespace ferrycat::icinga2
