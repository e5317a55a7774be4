/*
 * Turns a CheckReport, or the reason there is none, into what --check prints: plain text or one
 * line of JSON, plus the exit status. One table ties each verdict to its status word, exit status
 * and JSON name, so the outputs cannot disagree about a result. Text and JSON share the same
 * summary line, built from the report's overall verdict, the names of the parts concerned and the
 * counts.
 */
#include "inspection/check_output.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>

namespace parceldb {
namespace {

using nlohmann::json;

// The monitoring plugins' status words, and the exit statuses they go with.
struct VerdictWords {
    CheckVerdict verdict;
    std::string_view status;
    int exitStatus;
    std::string_view json;
};
// Lookups go by verdict, so the order matters only to kUnchecked below, which takes the third
// entry by its index. The static_assert there ties that entry's exit status to the header's
// constant.
constexpr std::array<VerdictWords, 3> kVerdictWords{{
    {CheckVerdict::matches, "OK", 0, "matches"},
    {CheckVerdict::differs, "WARNING", 1, "differs"},
    {CheckVerdict::notCheckable, "UNKNOWN", 3, "not_checkable"},
}};
constexpr VerdictWords kUnchecked = kVerdictWords[2];
static_assert(kUnchecked.exitStatus == kUncheckedExitStatus);

const VerdictWords& wordsOf(CheckVerdict verdict) {
    for (const VerdictWords& words : kVerdictWords) {
        if (words.verdict == verdict) return words;
    }
    // Reached only by a value outside the table: it is reported as not checked, never as a match.
    return kUnchecked;
}

constexpr std::string_view kServiceName = "PARCELDB";

// Text of the summary before the `|`: one line, and no `|` of its own.
std::string summaryText(std::string_view text) {
    // Without a line break find gives npos and the whole text is kept. "a|b\nc" becomes "a/b": a
    // `|` left in would start the performance data too early.
    std::string line(text.substr(0, text.find('\n')));
    for (char& c : line) {
        if (c == '|') c = '/';
    }
    return line;
}

std::string partName(const CheckedPart& part) { return part.isTable ? part.name : "a fiók"; }

// Names follow the report's order, tables first and the account last; the result is empty when no
// part has the verdict.
std::string namesWith(const CheckReport& report, CheckVerdict verdict) {
    std::string names;
    for (const CheckedPart& part : report.parts) {
        if (part.verdict == verdict) names += (names.empty() ? "" : ", ") + partName(part);
    }
    return names;
}

struct Counts {
    // Each part raises exactly one of these three, so together they add up to the number of parts.
    std::size_t matching = 0, differing = 0, unchecked = 0;
    std::uint64_t rows = 0;
};

Counts countsOf(const CheckReport& report) {
    Counts counts;
    for (const CheckedPart& part : report.parts) {
        switch (part.verdict) {
        case CheckVerdict::matches: ++counts.matching; break;
        case CheckVerdict::differs: ++counts.differing; break;
        case CheckVerdict::notCheckable: ++counts.unchecked; break;
        }
        // Independent of the verdict: a differing table's rows count too. The account, a missing
        // table and one with unreadable rows carry no number and add nothing.
        if (part.rows) counts.rows += *part.rows;
    }
    return counts;
}

std::string summaryLine(const CheckReport& report) {
    const CheckVerdict verdict = report.verdict();
    std::string what;
    switch (verdict) {
    case CheckVerdict::matches:
        what = "a tizenegy tábla és a fiók olyan, amilyenné a létrehozás teszi";
        break;
    case CheckVerdict::differs:
        what = "eltér: " + namesWith(report, CheckVerdict::differs);
        // The overall verdict is already "differs" here and would hide the parts that could not be
        // seen, so they are named as well.
        if (const std::string unchecked = namesWith(report, CheckVerdict::notCheckable); !unchecked.empty()) {
            what += "; nem ellenőrizhető: " + unchecked;
        }
        break;
    case CheckVerdict::notCheckable:
        what = "nem ellenőrizhető: " + namesWith(report, CheckVerdict::notCheckable);
        break;
    }
    const Counts counts = countsOf(report);
    const std::string parts = std::to_string(report.parts.size());
    // Performance data is label=value;warn;crit;min;max, with the thresholds left empty. With ten
    // matching parts, one differing and one unchecked, this gives matching=10;;;0;12
    // differing=1;;;0;12 unchecked=1;;;0;12. The row total has no upper bound, so its last field
    // stays empty.
    return std::string(kServiceName) + " " + std::string(wordsOf(verdict).status) + " - " + summaryText(what) +
           " | matching=" + std::to_string(counts.matching) + ";;;0;" + parts +
           " differing=" + std::to_string(counts.differing) + ";;;0;" + parts +
           " unchecked=" + std::to_string(counts.unchecked) + ";;;0;" + parts +
           " rows=" + std::to_string(counts.rows) + ";;;0;";
}

}  // namespace

int checkExitStatus(const CheckReport& report) { return wordsOf(report.verdict()).exitStatus; }

std::string checkText(const CheckReport& report) {
    std::string text = summaryLine(report) + "\n" + report.target + "\n";
    for (const CheckedPart& part : report.parts) text += part.line + "\n";
    return text;
}

std::string checkJson(const CheckReport& report) {
    const VerdictWords& words = wordsOf(report.verdict());
    const Counts counts = countsOf(report);
    json parts = json::array();
    for (const CheckedPart& part : report.parts) {
        json entry{{"name", part.name},
                   {"kind", part.isTable ? "table" : "account"},
                   {"verdict", wordsOf(part.verdict).json},
                   {"findings", part.findings},
                   {"line", part.line}};
        if (part.isTable) {
            // The key is there for every table: null means no number is known, and rows_unreadable
            // then tells unreadable rows from a missing table.
            entry["rows"] = part.rows ? json(*part.rows) : json(nullptr);
            if (part.rowsUnreadable) entry["rows_unreadable"] = *part.rowsUnreadable;
        }
        parts.push_back(std::move(entry));
    }
    const json document{{"status", words.status},
                        {"verdict", words.json},
                        {"exit_status", words.exitStatus},
                        {"summary", summaryLine(report)},
                        {"target", report.target},
                        {"counts",
                         {{"matching", counts.matching},
                          {"differing", counts.differing},
                          {"unchecked", counts.unchecked},
                          {"rows", counts.rows}}},
                        {"parts", parts}};
    // Without an indent dump writes a single line and escapes line breaks inside strings. It
    // throws on text that is not valid UTF-8.
    return document.dump() + "\n";
}

std::string uncheckedText(std::string_view reason) {
    return std::string(kServiceName) + " " + std::string(kUnchecked.status) +
           " - nem ellenőrizhető: " + summaryText(reason) + "\n";
}

std::string uncheckedJson(std::string_view reason) {
    std::string summary = uncheckedText(reason);
    // uncheckedText ends with a line break; it is dropped so that the summary has the same form as
    // in checkJson.
    summary.pop_back();
    // The summary holds only the reason's first line, with each `|` replaced; "error" keeps the
    // reason whole.
    const json document{{"status", kUnchecked.status},
                        {"verdict", kUnchecked.json},
                        {"exit_status", kUnchecked.exitStatus},
                        {"summary", summary},
                        {"error", std::string(reason)}};
    return document.dump() + "\n";
}

}  // namespace parceldb
