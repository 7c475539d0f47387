#pragma once

namespace ferrycat::redmine {

// Whether a write, if one was due, reached Redmine. A refused write is logged where it failed and
// does not stop the run, but the run's exit status reports it.
enum class WriteOutcome { Ok, Failed };

} // namespace ferrycat::redmine
