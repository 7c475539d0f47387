/*
 * Turns a request for one page into a GraphQL POST and the typed reply into a Page that
 * fetch_all_pages can add up. The two page functions fill the variables of their operation and
 * call the search template, which builds the body with request_body, sends it through post_search
 * and hands a reply that does not parse to fail_unreadable. Nothing is kept between calls, so
 * limit and offset alone decide which page is asked for.
 */
#include "zot_client/search/search.hpp"

#include "platform/log/log.hpp"
#include "platform/utf8/utf8.hpp"
#include "zot_client/search/query_document.hpp"

namespace zot_client::search {

namespace http = platform::http;

constexpr std::string_view k_target = "zot_client::search";

std::string request_body(std::string_view operation_name, std::string_view variables_json) {
  platform::json::Writer w;
  w.begin_object();
  w.key("variables");
  // Goes in unquoted, so it has to be one complete JSON value; the document and the name are
  // escaped as strings.
  w.raw(variables_json);
  w.key("query");
  w.string(k_query_document);
  w.key("operationName");
  w.string(operation_name);
  w.end_object();
  return w.take();
}

namespace detail {

http::Response post_search(client::ZotClient& client, const std::string& body) {
  const std::string url = client.url("/v2/_zot/ext/search").href();
  // The lambda builds a fresh request on each call and leaves url and body untouched, so it can
  // run more than once.
  return client.execute([&] {
    http::Request request(http::Method::Post, url);
    request.body_bytes("application/json", body);
    return request;
  });
}

void fail_unreadable(const http::Response& response, platform::json::Error parse_error) {
  // The status counts only after parsing has failed: data on a 500 is still returned, while plain
  // "oops" on a 500 ends here.
  if (response.status < 200 || response.status > 299) {
    throw error::Error(
        error::UnexpectedStatus{{response.status, platform::utf8::to_lossy(response.body)}});
  }
  throw error::Error(std::move(parse_error));
}

void warn_repeated_page(std::string_view list, std::int64_t received, std::int64_t total) {
  FERRY_LOG_WARN(k_target,
                 "the registry sent the same page of {} twice; the list ends at {} of the {} "
                 "items it announced",
                 list,
                 received,
                 total);
}

} // namespace detail

namespace {
// The client always asks by limit and offset and leaves the order to the registry.
generated::PageInput page_input(std::int64_t limit, std::int64_t offset) {
  generated::PageInput input;
  input.limit = limit;
  input.offset = offset;
  return input;
}
} // namespace

Page<generated::image_list::ImageSummaryFields> fetch_image_page(client::ZotClient& client,
                                                                 const std::string& repo,
                                                                 std::int64_t limit,
                                                                 std::int64_t offset) {
  generated::image_list::Variables variables;
  variables.repo = repo;
  variables.requested_page = page_input(limit, offset);
  auto data = search<generated::ImageList>(client, variables);
  Page<generated::image_list::ImageSummaryFields> page;
  // A null among the results already fails the parse, so here the items are all the page held.
  page.items = std::move(data.image_list.results);
  page.received = static_cast<std::int64_t>(page.items.size());
  if (data.image_list.page) {
    page.total = data.image_list.page->total_count;
  }
  return page;
}

Page<generated::cve_list_for_image::CVEFields> fetch_cve_page(client::ZotClient& client,
                                                              const std::string& image,
                                                              std::int64_t limit,
                                                              std::int64_t offset) {
  generated::cve_list_for_image::Variables variables;
  variables.image = image;
  variables.requested_page = page_input(limit, offset);
  auto data = search<generated::CVEListForImage>(client, variables);
  Page<generated::cve_list_for_image::CVEFields> page;
  // A missing or null list leaves received at 0, which ends the paging. The size is taken before
  // nulls are dropped: one null and one entry give 1 item but move the offset by 2.
  if (auto& list = data.cve_list_for_image.cve_list) {
    page.received = static_cast<std::int64_t>(list->size());
    for (auto& entry : *list) {
      if (entry) {
        page.items.push_back(std::move(*entry));
      }
    }
  }
  if (data.cve_list_for_image.page) {
    page.total = data.cve_list_for_image.page->total_count;
  }
  return page;
}

} // namespace zot_client::search
