/*
 * Holds three JSON texts as compile-time string views: a page of projects, a page of components
 * and a page of vulnerabilities. Each is an array with one richly filled element followed by a
 * sparse one, so a reader meets both nested records and missing keys in a single pass. The texts
 * describe the same objects: the project UUID starting 6A1F3C2E in the first is repeated in lower
 * case in the other two, and the component 0f1e2d3c of the second page is listed under the first
 * vulnerability of the third. Change such an identity in every text that repeats it.
 */
#pragma once

#include <string_view>

// Answers shaped like those of a Dependency-Track 4 server, with keys the records do not list
// (such as "lastBomImportFormat" inside metrics or "bomRef" on a component) left in.
namespace ferry_test::deptrack {

// The UUIDs come in three spellings: upper case with hyphens, in braces for the parent, and with a
// "urn:uuid:" prefix on the second project. The metrics add up: 1 + 2 + 3 + 4 + 0 severities give
// 10 vulnerabilities, and 2 audited plus 8 unaudited findings give the total of 10, so change such
// numbers together. The tool list mixes an object, a number and a string, while "services" is null
// rather than absent. The second project has no "metrics" key, the case in which the collector
// asks for a project's current metrics separately, and its "tags" is an empty list rather than a
// missing one.
inline constexpr std::string_view k_project_list = R"json([
  {
    "name": "shop",
    "version": "2.4.1",
    "group": "acme",
    "classifier": "APPLICATION",
    "uuid": "6A1F3C2E-9B1D-4E55-8C0A-1D2E3F4A5B6C",
    "tags": [{"name": "team-web"}, {"name": "pci"}],
    "lastBomImport": 1700000000000,
    "lastBomImportFormat": "CycloneDX 1.5",
    "lastInheritedRiskScore": 27,
    "lastVulnerabilityAnalysis": 1700000100000,
    "active": true,
    "isLatest": true,
    "hasChildren": false,
    "collectionLogic": "AGGREGATE_DIRECT_CHILDREN_WITH_TAG",
    "collectionTag": {"name": "release"},
    "parent": {"name": "platform", "uuid": "{0b9e6a52-1111-4c3d-9e8f-aabbccddeeff}"},
    "externalReferences": [{"type": "vcs", "url": "https://git.example/shop", "comment": null}],
    "supplier": {"name": "ACME", "urls": ["https://acme.example"], "contacts": [{"email": "sec@acme.example"}]},
    "metadata": {"authors": [], "tools": {"components": [{"name": "cdxgen", "version": "9"}, 3, "x"], "services": null}},
    "metrics": {
      "critical": 1, "high": 2, "medium": 3, "low": 4, "unassigned": 0,
      "vulnerabilities": 10, "vulnerableComponents": 5, "components": 120, "suppressed": 1,
      "findingsTotal": 10, "findingsAudited": 2, "findingsUnaudited": 8,
      "inheritedRiskScore": 27.5, "policyViolationsFail": 0, "policyViolationsWarn": 0,
      "policyViolationsInfo": 0, "policyViolationsTotal": 0, "policyViolationsAudited": 0,
      "policyViolationsUnaudited": 0, "policyViolationsSecurityTotal": 0,
      "policyViolationsSecurityAudited": 0, "policyViolationsSecurityUnaudited": 0,
      "policyViolationsLicenseTotal": 0, "policyViolationsLicenseAudited": 0,
      "policyViolationsLicenseUnaudited": 0, "policyViolationsOperationalTotal": 0,
      "policyViolationsOperationalAudited": 0, "policyViolationsOperationalUnaudited": 0,
      "firstOccurrence": 1690000000000, "lastOccurrence": 1700000000000,
      "project": {"name": "shop"}
    },
    "properties": [{"groupName": "x"}]
  },
  {"name": "shop", "version": "3.0.0-rc1", "uuid": "urn:uuid:7b2f4d3e-0a1b-4c2d-8e3f-405162738495",
   "hasChildren": true, "active": false, "tags": []}
])json";

// The first component uses 2.14.1 while its repository reports 2.23.1, and it has 2 findings, so
// it meets both the outdated and the findings test of the collector. The second has a null
// version, null metrics and an empty repository record, which tells a present but empty object
// from an absent one. Enumerations appear as a plain string and, on the nested project, as an
// object with a null value. The dependency graph holds a UUID of 32 bare digits and one in braces.
// A license holds a group that holds an empty license list, so the mutually nested records are
// read in turn.
inline constexpr std::string_view k_component_page = R"json([
  {
    "uuid": "0f1e2d3c-4b5a-4968-8776-655443322110",
    "group": "org.apache.logging.log4j",
    "name": "log4j-core",
    "version": "2.14.1",
    "classifier": "LIBRARY",
    "scope": "REQUIRED",
    "purl": "pkg:maven/org.apache.logging.log4j/log4j-core@2.14.1?type=jar",
    "purlCoordinates": "pkg:maven/org.apache.logging.log4j/log4j-core@2.14.1",
    "md5": "9d0e9b8c7a6f5e4d3c2b1a0f9e8d7c6b",
    "sha1": "9141212b8507ab50a45525b545b39d224614528b",
    "sha3_256": "aa",
    "blake2b_256": "bb",
    "blake2b256": "skipped: not the key",
    "isInternal": false,
    "lastInheritedRiskScore": 40,
    "occurrenceCount": 2,
    "bomRef": "pkg:maven/log4j-core",
    "dependencyGraph": ["1f1e2d3c4b5a49688776655443322110", "{2F1E2D3C-4B5A-4968-8776-655443322110}"],
    "resolvedLicense": {
      "licenseId": "Apache-2.0", "name": "Apache License 2.0",
      "uuid": "3a3a3a3a-3a3a-4a3a-8a3a-3a3a3a3a3a3a", "isOsiApproved": true, "isFsfLibre": true,
      "isDeprecatedLicenseId": false, "isCustomLicense": false, "seeAlso": ["https://www.apache.org/licenses/LICENSE-2.0"],
      "licenseGroups": [{"name": "Permissive", "riskWeight": 1, "uuid": "4b4b4b4b-4b4b-4b4b-8b4b-4b4b4b4b4b4b", "licenses": []}]
    },
    "repositoryMeta": {"repositoryType": "MAVEN", "namespace": "org.apache.logging.log4j",
                       "name": "log4j-core", "latestVersion": "2.23.1", "lastCheck": 1700000000000},
    "properties": [{"propertyName": "cdx:maven:package:test", "propertyValue": "false",
                    "propertyType": "BOOLEAN", "uuid": "5c5c5c5c-5c5c-4c5c-8c5c-5c5c5c5c5c5c"}],
    "project": {
      "name": "shop", "version": "2.4.1", "uuid": "6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c",
      "classifier": {"APPLICATION": null}, "hasChildren": false,
      "accessTeams": [{
        "name": "Automation", "uuid": "7d7d7d7d-7d7d-4d7d-8d7d-7d7d7d7d7d7d",
        "apiKeys": [{"key": "odt_SECRET_api_key_value", "maskedKey": "odt_****alue", "publicId": "abc", "legacy": false}],
        "permissions": [{"name": "VIEW_PORTFOLIO", "description": "view", "teams": [{"no": "checks"}]}],
        "managedUsers": [{"username": "admin", "lastPasswordChange": -1, "newPassword": "hunter2",
                          "confirmPassword": "hunter2", "teams": [{"name": "Automation", "uuid": "7d7d7d7d7d7d4d7d8d7d7d7d7d7d7d7d"}]}],
        "mappedOidcGroups": [{"uuid": "8e8e8e8e-8e8e-4e8e-8e8e-8e8e8e8e8e8e", "group": {"name": "devs", "uuid": "9f9f9f9f-9f9f-4f9f-8f9f-9f9f9f9f9f9f"}}]
      }],
      "versions": [{"uuid": "6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c", "version": "2.4.1", "active": true}, {}]
    },
    "metrics": {
      "critical": 1, "high": 1, "medium": 0, "low": 0, "unassigned": 0, "vulnerabilities": 2,
      "suppressed": 0, "findingsTotal": 2, "findingsAudited": 0, "findingsUnaudited": 2,
      "inheritedRiskScore": 20, "firstOccurrence": 1690000000000, "lastOccurrence": 1700000000000,
      "components": 1, "vulnerableComponents": 1
    }
  },
  {"classifier": "FRAMEWORK", "name": "left-pad", "uuid": "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee",
   "version": null, "metrics": null, "repositoryMeta": {}}
])json";

// This is a raw literal, so the \n pairs in the description reach the JSON reader as escapes; in
// an ordinary literal they would become real line feeds, which JSON does not allow inside a
// string. Decoded, they give a text line, an empty line and a second text line. The blanks and
// line breaks around the colons are legal JSON whitespace, so they change positions in the text
// but not the values read. Scores come both as the integer 10 and as fractions such as 5.5. The
// second entry has few keys and writes its UUID as 32 upper-case digits without hyphens.
inline constexpr std::string_view k_vulnerability_page = R"json([
  {
    "uuid": "c0c0c0c0-c0c0-4c0c-8c0c-c0c0c0c0c0c0",
    "vulnId": "CVE-2021-44228",
    "source": "NVD",
    "title": null,
    "description": "Apache Log4j2 JNDI features ...\n\n**Note**: remote code execution.",
    "references": "* [https://logging.apache.org/log4j/2.x/security.html](https://logging.apache.org/log4j/2.x/security.html)",
                                  "severity" : "CRITICAL",
                                  "cvssV3BaseScore" : 10,
                                  "cvssV3Vector" : "CVSS:3.1/AV:N/AC:L/PR:N/UI:N/S:C/C:H/I:H/A:H",
                                  "owaspRRVector" : "SL:1/M:1",
                                  "owaspRRLikelihoodScore" : 5.5,
                                  "epssScore" : 0.97565,
                                  "epssPercentile" : 0.99996,
                                  "epss" : {},
                                  "isKev" : true,
                                  "published" : "2021-12-10T10:15:09Z",
                                  "cwes"
    : [ {"cweId" : 502, "name" : "Deserialization of Untrusted Data"}, {"cweId" : 79} ],
                                  "aliases"
    : [ {"cveId" : "CVE-2021-44228", "ghsaId" : "GHSA-jfh8-c2jp-5v3q"} ],
                                  "affectedComponents"
    : [ {
      "identityType" : "PURL",
      "identity" : "pkg:maven/org.apache.logging.log4j/log4j-core",
      "versionType" : {"RANGE" : null},
      "versionStartIncluding" : "2.0",
      "versionEndExcluding" : "2.15.0",
      "affectedVersionAttributions" : [ {"firstSeen" : 1, "lastSeen" : 2, "source" : "OSSINDEX"} ]
    } ],
                                  "tags" : [ {"name" : "kev"} ],
                                  "findingsCount" : 3,
                                  "components"
    : [ {
      "classifier" : "LIBRARY",
      "name" : "log4j-core",
      "uuid" : "0f1e2d3c-4b5a-4968-8776-655443322110",
      "project" : {"name" : "shop", "uuid" : "6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c"}
    } ],
                                  "serviceComponents"
    : [ {
      "name" : "auth",
      "uuid" : "d1d1d1d1-d1d1-4d1d-8d1d-d1d1d1d1d1d1",
      "project" : {"name" : "shop", "uuid" : "6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c"},
      "data" : [ {"direction" : "BI_DIRECTIONAL", "name" : "PII"} ],
      "endpoints" : ["https://auth.example/token"],
      "externalReferences" :
          [ {"type" : "rfc-9116", "url" : "https://auth.example/.well-known/security.txt"} ]
    } ]
},
  {"source": "GITHUB", "vulnId": "GHSA-xxxx-yyyy-zzzz", "uuid": "E2E2E2E2E2E24E2E8E2EE2E2E2E2E2E2", "x": 1}
])json";

} // namespace ferry_test::deptrack
