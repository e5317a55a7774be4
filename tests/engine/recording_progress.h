#pragma once

#include <string>
#include <vector>

#include "creation/creation_run.h"

// Records what the creation run asks of the window, in order.
class RecordingProgress : public parceldb::CreationProgress {
public:
    void setProgressCaption(std::size_t step, std::string_view caption) override {
        events.push_back("label " + std::to_string(step) + " " + std::string(caption));
        captions.at(step - 1) = caption;
    }
    void showCompletionMessage(std::string_view message) override {
        events.push_back("message " + std::string(message));
    }
    void closeMainWindow() override { events.push_back("close"); }

    std::vector<std::string> events;
    std::vector<std::string> captions = std::vector<std::string>(11);
};
