#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "creation/creation_run.h"
#include "support/expected_progress.h"

// Records what the creation run asks of the window, in order.
class RecordingProgress : public parceldb::CreationProgress {
public:
    void setProgressCaption(std::size_t step, std::string_view caption) override {
        events.push_back("label " + std::to_string(step) + " " + std::string(caption));
        captions.at(step - 1) = caption;
    }
    void showWaitNotice(std::string_view notice) override { events.push_back("notice " + std::string(notice)); }
    void showTarget(std::string_view line) override { targets.emplace_back(line); }
    void showBackupLocation(std::string_view notice) override { events.push_back("backup " + std::string(notice)); }
    void showCompletionMessage(std::string_view message) override {
        events.push_back("message " + std::string(message));
    }
    void closeMainWindow() override { events.push_back("close"); }

    std::vector<std::string> events;
    std::vector<std::string> targets;  // kept apart: it is no line of the window's eleven
    std::vector<std::string> captions = std::vector<std::string>(11);
};

// What a complete run asks of the window, in order.
inline const std::vector<std::string> kCompleteRunEvents = [] {
    std::vector<std::string> events;
    for (std::size_t step = 1; step <= parceldb::testing::kExpectedCaptions.size(); ++step) {
        events.push_back("label " + std::to_string(step) + " " + parceldb::testing::kExpectedCaptions[step - 1]);
    }
    events.push_back("message " + parceldb::testing::kExpectedCompletionMessage);
    events.push_back("close");
    return events;
}();

// The first `count` of them: a run that stopped after `count` tables sets these labels.
inline std::vector<std::string> firstEvents(std::size_t count) {
    return {kCompleteRunEvents.begin(), kCompleteRunEvents.begin() + count};
}
