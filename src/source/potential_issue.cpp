/*
 * Writes a PotentialIssue as a named record for debug output, chaining one field call per member.
 */
#include "src/source/potential_issue.hpp"

namespace ferrycat {

// The list is kept by hand: a member added to the struct stays out of the output until it gets a
// call here, at its place in the declaration order.
void PotentialIssue::write_debug(platform::debug::Writer& w) const {
  w.record("PotentialIssue")
      .field("project_id", project_id)
      .field("tracker_is_inbox", tracker_is_inbox)
      .field("tracker_id", tracker_id)
      .field("user_id", user_id)
      .field("subject", subject)
      .field("text", text)
      .field("priority_id", priority_id)
      .field("category_id", category_id)
      .field("custom_fields", custom_fields)
      .field("assignee_id", assignee_id)
      .field("watcher_ids", watcher_ids)
      .field("create_private_issue", create_private_issue)
      .field("create_if_missing", create_if_missing)
      .finish();
}

} // namespace ferrycat
