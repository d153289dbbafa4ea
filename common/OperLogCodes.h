#pragma once

// The operation codes of the log's rows (LOG_TYPE), grouped by what they record. Each names a row of
// log_type_lst in the seed, which gives the row's caption and the meaning of its details.

// Code tables, system parameters, publishers and the word list.
namespace codelog {
inline constexpr const char* ParametersSaved = "60001";
inline constexpr const char* EntryDeleted = "60002";
inline constexpr const char* PublisherAdded = "60020";
inline constexpr const char* PublisherChanged = "60021";
inline constexpr const char* PublisherDeleted = "60022";
inline constexpr const char* WordAdded = "60023";
inline constexpr const char* WordChanged = "60024";
inline constexpr const char* WordDeleted = "60025";
inline constexpr const char* TableSaved = "60026";
} // namespace codelog

// Campuses, branches, virtual branches, locations and workstations.
namespace orglog {
inline constexpr const char* LocationAdded = "60003";
inline constexpr const char* LocationChanged = "60004";
inline constexpr const char* LocationDeleted = "60005";
inline constexpr const char* VirtualBranchAdded = "60006";
inline constexpr const char* VirtualBranchRenamed = "60007";
inline constexpr const char* VirtualBranchDeleted = "60008";
inline constexpr const char* CampusAdded = "60009";
inline constexpr const char* CampusChanged = "60010";
inline constexpr const char* CampusDeleted = "60011";
inline constexpr const char* LocationOrderSaved = "60012";
inline constexpr const char* WorkstationAdded = "60013";
inline constexpr const char* WorkstationChanged = "60014";
inline constexpr const char* WorkstationDeleted = "60015";
inline constexpr const char* BranchAdded = "60044";
inline constexpr const char* BranchRenamed = "60045";
inline constexpr const char* BranchDeleted = "60046";
inline constexpr const char* PreReleaseLocationsSaved = "60047";
} // namespace orglog

// Operators.
namespace userlog {
inline constexpr const char* OperatorAdded = "60016";
inline constexpr const char* OperatorChanged = "60017";
inline constexpr const char* OperatorDeleted = "60018";
} // namespace userlog

// The MARC index definitions.
namespace marclog {
inline constexpr const char* IndexDefinitionsChanged = "60019";
} // namespace marclog

// Circulation policy: reader types, loan rules, group rules, opening times and closing days.
namespace circlog {
inline constexpr const char* ReaderTypeAdded = "60027";
inline constexpr const char* ReaderTypeChanged = "60028";
inline constexpr const char* ReaderTypeDeleted = "60029";
inline constexpr const char* RuleAdded = "60030"; // also a copied rule
inline constexpr const char* RuleChanged = "60031";
inline constexpr const char* RuleDeleted = "60032";
inline constexpr const char* RuleCombinationsSaved = "60033";
inline constexpr const char* GroupRuleAdded = "60034";
inline constexpr const char* GroupRuleChanged = "60035";
inline constexpr const char* GroupRuleDeleted = "60036";
inline constexpr const char* OpeningTimesSaved = "60037";
inline constexpr const char* ClosingDaysAdded = "60038";
inline constexpr const char* ClosingDaysChanged = "60039";
inline constexpr const char* ClosingDaysDeleted = "60040";
} // namespace circlog

// The program's session: start, end and refused logins.
namespace sessionlog {
inline constexpr const char* ProgramStarted = "60042";
inline constexpr const char* ProgramEnded = "60043";
inline constexpr const char* LoginRefused = "60048";
} // namespace sessionlog

// The bulk jobs: one row per run, whoever started it and however it ended.
namespace joblog {
inline constexpr const char* IndexRebuild = "60050";
inline constexpr const char* CounterReset = "60051";
inline constexpr const char* CircTypeRebuild = "60052";
inline constexpr const char* SerialRebuild = "60053";
inline constexpr const char* RepairJob = "60054";
inline constexpr const char* MarcImport = "60055";
inline constexpr const char* MarcExport = "60056";
inline constexpr const char* MarcFieldEdit = "60057";
} // namespace joblog

// The print styles of the lists.
namespace printlog {
inline constexpr const char* StyleSaved = "60060";
inline constexpr const char* StyleDeleted = "60061";
} // namespace printlog

// The operation log itself: a bulk deletion of its rows, a record no deletion removes.
namespace auditlog {
inline constexpr const char* RowsDeleted = "60099";
} // namespace auditlog
