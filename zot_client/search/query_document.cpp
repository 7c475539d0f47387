#include "zot_client/search/query_document.hpp"

namespace zot_client::search {

// Only the fields the client reads: registries validate the whole document before they run
// the named operation, so a field or argument one version lacks fails every search there,
// and a field that cannot be computed for one image (its vulnerabilities) adds an error to
// the whole answer. "ItemCount" is asked because the page record requires it.
const std::string_view k_query_document =
    R"graphql(query CVEListForImage($image: String!, $requestedPage: PageInput) {
  CVEListForImage(image: $image, requestedPage: $requestedPage) {
    CVEList {
      Id
      Title
      Reference
      Severity
      PackageList {
        Name
        InstalledVersion
        FixedVersion
      }
    }
    Page {
      TotalCount
      ItemCount
    }
  }
}

query ImageList($repo: String!, $requestedPage: PageInput) {
  ImageList(repo: $repo, requestedPage: $requestedPage) {
    Page {
      TotalCount
      ItemCount
    }
    Results {
      RepoName
      Tag
      Digest
      LastUpdated
    }
  }
}
)graphql";

} // namespace zot_client::search
