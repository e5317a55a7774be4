#pragma once

#include <cstddef>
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

// What a complete run asks of the window, in order.
inline const std::vector<std::string> kCompleteRunEvents{
    "label 1 1.Alrész tábla létrehozva ",
    "label 2 2.Bérlö tábla létrehozva ",
    "label 3 3.Müvelési ág tábla létrehozva ",
    "label 4 4.Tulajdonforma tábla létrehozva.",
    "label 5 5.Város tábla létrehozva.",
    "label 6 6.Tulajdonos tábla létrehozva.",
    "label 7 7.Tábla létrehozva.",
    "label 8 8.Haszonbérlet tábla létrehozva.",
    "label 9 9.Kifizetés tábla létrehozva.",
    "label 10 10.Fekvés tábla létrehozva.",
    "label 11 11.Munka tábla létrehozva.",
    "message A létrehozás befejeződött. ",
    "close",
};

// The first `count` of them: a run that stopped after `count` tables sets these labels.
inline std::vector<std::string> firstEvents(std::size_t count) {
    return {kCompleteRunEvents.begin(), kCompleteRunEvents.begin() + count};
}
