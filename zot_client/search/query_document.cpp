#include "zot_client/search/query_document.hpp"

namespace zot_client::search {

// Every operation the client knows; sent whole with each request.
const std::string_view k_query_document = R"graphql(fragment PageInfoFields on PageInfo {
  TotalCount
  ItemCount
}

fragment VulnerabilitySummaryFields on ImageVulnerabilitySummary {
  MaxSeverity
  Count
  UnknownCount
  LowCount
  MediumCount
  HighCount
  CriticalCount
}

fragment CVEFields on CVE {
  Id
  Title
  Description
  Reference
  Severity
  PackageList {
    Name
    PackagePath
    InstalledVersion
    FixedVersion
  }
}

fragment PlatformFields on Platform {
  Os
  Arch
}

fragment SignatureSummaryFields on SignatureSummary {
  Tool
  IsTrusted
  Author
}

fragment ReferrerFields on Referrer {
  MediaType
  ArtifactType
  Size
  Digest
  Annotations {
    Key
    Value
  }
}

fragment LayerSummaryFields on LayerSummary {
  Size
  Digest
}

fragment ManifestSummaryFields on ManifestSummary {
  Digest
  ConfigDigest
  LastUpdated
  Size
  IsSigned
  SignatureInfo {
    ...SignatureSummaryFields
  }
  Platform {
    ...PlatformFields
  }
  DownloadCount
  Layers {
    ...LayerSummaryFields
  }
  History {
    Layer {
      ...LayerSummaryFields
    }
    HistoryDescription {
      Created
      CreatedBy
      Author
      Comment
      EmptyLayer
    }
  }
  Vulnerabilities {
    ...VulnerabilitySummaryFields
  }
  Referrers {
    ...ReferrerFields
  }
  ArtifactType
}

fragment ImageSummaryFields on ImageSummary {
  RepoName
  Tag
  Digest
  MediaType
  Manifests {
    ...ManifestSummaryFields
  }
  Size
  DownloadCount
  LastUpdated
  Description
  IsSigned
  SignatureInfo {
    ...SignatureSummaryFields
  }
  Licenses
  Labels
  Title
  Source
  Documentation
  Vendor
  Authors
  Vulnerabilities {
    ...VulnerabilitySummaryFields
  }
  Referrers {
    ...ReferrerFields
  }
  IsDeletable
}

fragment RepoSummaryFields on RepoSummary {
  Name
  LastUpdated
  Size
  Platforms {
    ...PlatformFields
  }
  Vendors
  NewestImage {
    ...ImageSummaryFields
  }
  DownloadCount
  StarCount
  IsBookmarked
  IsStarred
  Rank
}

query CVEListForImage($image: String!, $requestedPage: PageInput, $searchedCVE: String, $excludedCVE: String, $severity: String) {
  CVEListForImage(image: $image, requestedPage: $requestedPage, searchedCVE: $searchedCVE, excludedCVE: $excludedCVE, severity: $severity) {
    Tag
    CVEList {
      ...CVEFields
    }
    Summary {
      ...VulnerabilitySummaryFields
    }
    Page {
      ...PageInfoFields
    }
  }
}

query CVEDiffListForImages($minuend: ImageInput!, $subtrahend: ImageInput!, $requestedPage: PageInput, $searchedCVE: String, $excludedCVE: String) {
  CVEDiffListForImages(minuend: $minuend, subtrahend: $subtrahend, requestedPage: $requestedPage, searchedCVE: $searchedCVE, excludedCVE: $excludedCVE) {
    Minuend {
      Repo
      Tag
      Digest
      Platform {
        ...PlatformFields
      }
    }
    Subtrahend {
      Repo
      Tag
      Digest
      Platform {
        ...PlatformFields
      }
    }
    CVEList {
      ...CVEFields
    }
    Summary {
      ...VulnerabilitySummaryFields
    }
    Page {
      ...PageInfoFields
    }
  }
}

query ImageListForCVE($id: String!, $filter: Filter, $requestedPage: PageInput) {
  ImageListForCVE(id: $id, filter: $filter, requestedPage: $requestedPage) {
    Page {
      ...PageInfoFields
    }
    Results {
      ...ImageSummaryFields
    }
  }
}

query ImageListWithCVEFixed($id: String!, $image: String!, $filter: Filter, $requestedPage: PageInput) {
  ImageListWithCVEFixed(id: $id, image: $image, filter: $filter, requestedPage: $requestedPage) {
    Page {
      ...PageInfoFields
    }
    Results {
      ...ImageSummaryFields
    }
  }
}

query ImageListForDigest($id: String!, $requestedPage: PageInput) {
  ImageListForDigest(id: $id, requestedPage: $requestedPage) {
    Page {
      ...PageInfoFields
    }
    Results {
      ...ImageSummaryFields
    }
  }
}

query RepoListWithNewestImage($requestedPage: PageInput) {
  RepoListWithNewestImage(requestedPage: $requestedPage) {
    Page {
      ...PageInfoFields
    }
    Results {
      ...RepoSummaryFields
    }
  }
}

query ImageList($repo: String!, $requestedPage: PageInput) {
  ImageList(repo: $repo, requestedPage: $requestedPage) {
    Page {
      ...PageInfoFields
    }
    Results {
      ...ImageSummaryFields
    }
  }
}

query ExpandedRepoInfo($repo: String!) {
  ExpandedRepoInfo(repo: $repo) {
    Images {
      ...ImageSummaryFields
    }
    Summary {
      ...RepoSummaryFields
    }
  }
}

query GlobalSearch($query: String!, $filter: Filter, $requestedPage: PageInput) {
  GlobalSearch(query: $query, filter: $filter, requestedPage: $requestedPage) {
    Page {
      ...PageInfoFields
    }
    Images {
      ...ImageSummaryFields
    }
    Repos {
      ...RepoSummaryFields
    }
    Layers {
      ...LayerSummaryFields
    }
  }
}

query DerivedImageList($image: String!, $digest: String, $requestedPage: PageInput) {
  DerivedImageList(image: $image, digest: $digest, requestedPage: $requestedPage) {
    Page {
      ...PageInfoFields
    }
    Results {
      ...ImageSummaryFields
    }
  }
}

query BaseImageList($image: String!, $digest: String, $requestedPage: PageInput) {
  BaseImageList(image: $image, digest: $digest, requestedPage: $requestedPage) {
    Page {
      ...PageInfoFields
    }
    Results {
      ...ImageSummaryFields
    }
  }
}

query Image($image: String!) {
  Image(image: $image) {
    ...ImageSummaryFields
  }
}

query Referrers($repo: String!, $digest: String!, $type: [String!]) {
  Referrers(repo: $repo, digest: $digest, type: $type) {
    ...ReferrerFields
  }
}

query StarredRepos($requestedPage: PageInput) {
  StarredRepos(requestedPage: $requestedPage) {
    Page {
      ...PageInfoFields
    }
    Results {
      ...RepoSummaryFields
    }
  }
}

query BookmarkedRepos($requestedPage: PageInput) {
  BookmarkedRepos(requestedPage: $requestedPage) {
    Page {
      ...PageInfoFields
    }
    Results {
      ...RepoSummaryFields
    }
  }
}
)graphql";

} // namespace zot_client::search
