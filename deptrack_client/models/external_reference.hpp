/*
 * Maps an external reference object to a record with an optional comment, type and URL. The type
 * passes through json_enum, a table between JSON texts and enumerators that serves both reading
 * and writing. The table has one row more than the enum has values, since one type has two
 * spellings. Only ExternalReference is lifted into the models namespace, so the very general name
 * Type stays local.
 */
#pragma once

#include "deptrack_client/models/reading.hpp"
#include "platform/json/enumeration.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace deptrack_client::models::external_reference {

// What an external reference points to.
enum class Type : std::uint8_t {
  // Values are implicit, from 0 for Vcs to 46 for Other, well within the 8-bit type. They don't
  // appear in the JSON, which carries the texts from json_enum.
  Vcs,
  IssueTracker,
  Website,
  Advisories,
  Bom,
  MailingList,
  Social,
  Chat,
  Documentation,
  Support,
  SourceDistribution,
  Distribution,
  DistributionIntake,
  License,
  BuildMeta,
  BuildSystem,
  ReleaseNotes,
  SecurityContact,
  // Has two rows in json_enum: the texts "model-card" and "model_card" both give this value.
  ModelCard,
  Attestation,
  ThreatModel,
  AdversaryModel,
  RiskAssessment,
  VulnerabilityAssertion,
  ExploitabilityStatement,
  PentestReport,
  StaticAnalysisReport,
  DynamicAnalysisReport,
  RuntimeAnalysisReport,
  ComponentAnalysisReport,
  MaturityReport,
  CertificationReport,
  CodifiedInfrastructure,
  QualityMetrics,
  Log,
  Configuration,
  Evidence,
  Formulation,
  // The text is "rfc-9116", with a hyphen before the digits that the enumerator's name doesn't
  // show.
  Rfc9116,
  ElectronicSignature,
  DigitalSignature,
  Patent,
  PatentFamily,
  PatentAssertion,
  Citation,
  Poam,
  Other,
};
// The unnamed parameter only selects the overload for Type. Rows hold the enumerator, its name and
// the JSON text, so "issue-tracker" is read as Type::IssueTracker. Texts are lower case with
// hyphens between words, apart from the one underscore spelling. The two ModelCard rows must keep
// their order, as the first gives the text used for writing. A new enumerator needs a row here as
// well, or it has no text.
constexpr auto json_enum(Type) {
  return json::enumeration(
      "Type",
      json::variant(Type::Vcs, "Vcs", "vcs"),
      json::variant(Type::IssueTracker, "IssueTracker", "issue-tracker"),
      json::variant(Type::Website, "Website", "website"),
      json::variant(Type::Advisories, "Advisories", "advisories"),
      json::variant(Type::Bom, "Bom", "bom"),
      json::variant(Type::MailingList, "MailingList", "mailing-list"),
      json::variant(Type::Social, "Social", "social"),
      json::variant(Type::Chat, "Chat", "chat"),
      json::variant(Type::Documentation, "Documentation", "documentation"),
      json::variant(Type::Support, "Support", "support"),
      json::variant(Type::SourceDistribution, "SourceDistribution", "source-distribution"),
      json::variant(Type::Distribution, "Distribution", "distribution"),
      json::variant(Type::DistributionIntake, "DistributionIntake", "distribution-intake"),
      json::variant(Type::License, "License", "license"),
      json::variant(Type::BuildMeta, "BuildMeta", "build-meta"),
      json::variant(Type::BuildSystem, "BuildSystem", "build-system"),
      json::variant(Type::ReleaseNotes, "ReleaseNotes", "release-notes"),
      json::variant(Type::SecurityContact, "SecurityContact", "security-contact"),
      json::variant(Type::ModelCard, "ModelCard", "model-card"),
      // Written so by some servers; read as the same type, written back as "model-card".
      json::variant(Type::ModelCard, "ModelCard", "model_card"),
      json::variant(Type::Attestation, "Attestation", "attestation"),
      json::variant(Type::ThreatModel, "ThreatModel", "threat-model"),
      json::variant(Type::AdversaryModel, "AdversaryModel", "adversary-model"),
      json::variant(Type::RiskAssessment, "RiskAssessment", "risk-assessment"),
      json::variant(
          Type::VulnerabilityAssertion, "VulnerabilityAssertion", "vulnerability-assertion"),
      json::variant(
          Type::ExploitabilityStatement, "ExploitabilityStatement", "exploitability-statement"),
      json::variant(Type::PentestReport, "PentestReport", "pentest-report"),
      json::variant(Type::StaticAnalysisReport, "StaticAnalysisReport", "static-analysis-report"),
      json::variant(
          Type::DynamicAnalysisReport, "DynamicAnalysisReport", "dynamic-analysis-report"),
      json::variant(
          Type::RuntimeAnalysisReport, "RuntimeAnalysisReport", "runtime-analysis-report"),
      json::variant(
          Type::ComponentAnalysisReport, "ComponentAnalysisReport", "component-analysis-report"),
      json::variant(Type::MaturityReport, "MaturityReport", "maturity-report"),
      json::variant(Type::CertificationReport, "CertificationReport", "certification-report"),
      json::variant(
          Type::CodifiedInfrastructure, "CodifiedInfrastructure", "codified-infrastructure"),
      json::variant(Type::QualityMetrics, "QualityMetrics", "quality-metrics"),
      json::variant(Type::Log, "Log", "log"),
      json::variant(Type::Configuration, "Configuration", "configuration"),
      json::variant(Type::Evidence, "Evidence", "evidence"),
      json::variant(Type::Formulation, "Formulation", "formulation"),
      json::variant(Type::Rfc9116, "Rfc9116", "rfc-9116"),
      json::variant(Type::ElectronicSignature, "ElectronicSignature", "electronic-signature"),
      json::variant(Type::DigitalSignature, "DigitalSignature", "digital-signature"),
      json::variant(Type::Patent, "Patent", "patent"),
      json::variant(Type::PatentFamily, "PatentFamily", "patent-family"),
      json::variant(Type::PatentAssertion, "PatentAssertion", "patent-assertion"),
      json::variant(Type::Citation, "Citation", "citation"),
      json::variant(Type::Poam, "Poam", "poam"),
      json::variant(Type::Other, "Other", "other"));
}

// A link to something outside the server; the URL is kept as text.
struct ExternalReference {
  std::optional<std::string> comment;
  // Kept optional because a plain value-initialized Type would be Vcs, the zero value, and make a
  // missing type look like a real one.
  std::optional<Type> type;
  // Not parsed or checked here, so a caller has to expect text that is no well-formed URL.
  std::optional<std::string> url;

  static constexpr auto json_record() {
    return json::record("ExternalReference",
                        json::optional("comment", &ExternalReference::comment),
                        json::optional("type", &ExternalReference::type),
                        json::optional("url", &ExternalReference::url));
  }
};

} // namespace deptrack_client::models::external_reference

namespace deptrack_client::models {
using external_reference::ExternalReference;
} // namespace deptrack_client::models
