/*
 * Builds JSON texts of a package answer, one with little more than the required keys and one with
 * nearly everything filled in. Both are cut at the value of `available_versions`, and the caller's
 * text is pasted in there unchanged. Tests can so vary the version list while the rest of the
 * answer stays fixed. Nothing is checked or escaped here: a malformed argument gives a malformed
 * answer.
 */
#pragma once

#include <string>
#include <string_view>

// Package-details answers shaped as the service sends them, for the tests of the client and of
// the Helm source.
namespace ferry_test::artifacthub {

// The eleven required keys and a valid repository, around `available_versions` (a JSON array).
inline std::string minimal_package(std::string_view available_versions = "[]") {
  // The first part stops right after the colon of `available_versions` and the last part starts
  // with a comma, so the argument must be one complete JSON value: the default gives
  // `"available_versions":[],"contains_security_updates":false`. An empty argument would leave the
  // key without a value. The repository holds just the seven keys that `RepositorySummary`
  // requires, so its optional members stay empty. Dropping any of those keys makes the whole
  // answer unreadable.
  return std::string(R"({"name":"nginx","normalized_name":"nginx",)"
                     R"("package_id":"0e6b1a2c-2f0e-4d3b-9a55-3c1d2e4f5a6b",)"
                     R"("repository":{"kind":0,"name":"bitnami","official":false,)"
                     R"("repository_id":"1f2e3d4c-5b6a-4798-8a7b-6c5d4e3f2a1b",)"
                     R"("scanner_disabled":false,"url":"https://charts.example.org/bitnami",)"
                     R"("verified_publisher":true},)"
                     R"("ts":1700000000,"version":"15.4.4","available_versions":)") +
         std::string(available_versions) +
         R"(,"contains_security_updates":false,"has_changelog":true,)"
         R"("has_values_schema":true,"prerelease":false})";
}

// A whole answer with every kind of nested record, null-stripped entries and keys that no
// table lists (they must be skipped), around `available_versions`.
inline std::string full_package(std::string_view available_versions) {
  return std::string(R"({
  "package_id": "0e6b1a2c-2f0e-4d3b-9a55-3c1d2e4f5a6b",
  "name": "nginx",
  "normalized_name": "nginx",
  "logo_image_id": "b7a1c2d3-0000-4000-8000-000000000001",
  "stars": 42,
  "display_name": "NGINX Open Source",
  "description": "NGINX Open Source is a web server",
  "keywords": ["nginx", "http", "web", "www", "reverse proxy"],
  "home_url": "https://example.org/nginx",
  "readme": "# NGINX\n\nA \"readme\" with \u00e9scapes\ttabs and \\ backslashes.\n",
  "links": [{"name": "Chart Source", "url": "https://example.org/charts/nginx"}],
  "data": {
    "type": "application",
    "apiVersion": "v2",
    "kubeVersion": ">=1.23.0-0",
    "dependencies": [
      {"name": "common", "version": "2.x.x", "repository": "oci://registry.example.org/charts",
       "tags": ["bitnami-common"]}
    ]
  },
  "version": "15.4.4",
  "available_versions": )") +
         std::string(available_versions) + R"(,
  "app_version": "1.25.3",
  "digest": "sha256:5c1a",
  "deprecated": false,
  "contains_security_updates": true,
  "prerelease": false,
  "license": "Apache-2.0",
  "signed": true,
  "signatures": ["prov", {"cosign": null}],
  "sign_key": {"fingerprint": "ABCD 1234", "url": "https://example.org/key.asc"},
  "content_url": "https://charts.example.org/nginx-15.4.4.tgz",
  "containers_images": [
    {"name": "nginx", "image": "docker.io/example/nginx:1.25.3", "whitelisted": false},
    {"image": "docker.io/example/git:2.42.1"}
  ],
  "all_containers_images_whitelisted": false,
  "has_values_schema": true,
  "has_changelog": true,
  "changes": [{"kind": "changed", "description": "Bump chart"}],
  "ts": 1699999999,
  "maintainers": [{"maintainer_id": "6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c", "name": "Example",
                   "email": "containers@example.org"}],
  "recommendations": [{"url": "https://example.org/packages/helm/x/y"}],
  "repository": {
    "repository_id": "1f2e3d4c-5b6a-4798-8a7b-6c5d4e3f2a1b",
    "name": "bitnami",
    "display_name": "Bitnami",
    "url": "https://charts.example.org/bitnami",
    "private": false,
    "kind": 0,
    "verified_publisher": true,
    "official": false,
    "cncf": false,
    "scanner_disabled": false,
    "organization_name": "example",
    "organization_display_name": "Example Org"
  },
  "security_report_summary": {"low": 44, "high": 3, "medium": 18, "unknown": 0, "critical": 1},
  "security_report_created_at": 1700003600,
  "stats": {"subscriptions": 7, "webhooks": 0},
  "production_organizations_count": 3,
  "category": 5,
  "crds": [
    {"kind": "Cluster", "version": "v1", "name": "clusters.example.org",
     "displayName": "Cluster", "description": "A cluster"},
    {"kind": "Backup", "version": "v1", "name": "backups.example.org"}
  ],
  "crds_examples": [{"apiVersion": "example.org/v1", "kind": "Cluster",
                     "metadata": {"name": "demo"}, "spec": {"replicas": 3}}],
  "capabilities": "Full Lifecycle",
  "is_operator": false,
  "latest_version": "15.4.4",
  "default_channel": "stable",
  "channels": [{"name": "stable", "version": "15.4.4"}]
}
)";
}

} // namespace ferry_test::artifacthub
