/*
 * Fills a `ZotConfig` from the environment that the caller hands in, through a table that ties
 * each field name to a member.
 */
#include "src/zot/config.hpp"

#include "platform/env/reader.hpp"

namespace ferrycat::zot {

ZotConfig read_zot_config(const platform::env::Environment& environment) {
  namespace env = platform::env;
  // Built on the first call and reused afterwards; the names given here also appear in the error
  // messages.
  static const auto k_schema =
      env::Schema<ZotConfig>::prefixed("ZOT_",
                                       {
                                           env::field("api_url", &ZotConfig::api_url),
                                           env::field("username", &ZotConfig::username),
                                           env::field("password", &ZotConfig::password),
                                           env::field("frontend_url", &ZotConfig::frontend_url),
                                       });
  return k_schema.read(environment);
}

} // namespace ferrycat::zot
