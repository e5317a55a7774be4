#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <vector>

// Reads and steers the recording stand-in client library, through the very
// copy the program's loader loaded (dlopen hands back the same one).
class StandIn {
public:
    static std::string path() { return PARCELDB_STAND_IN_PATH; }

    StandIn() : handle_(dlopen(PARCELDB_STAND_IN_PATH, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle_) throw std::runtime_error(dlerror());
        reset();
    }
    // Gives up this object's reference only; the library stays loaded while the program's loader
    // holds its own.
    ~StandIn() { dlclose(handle_); }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    void reset() { entry<void (*)()>("standin_reset")(); }
    void failConnect(unsigned int number, const std::string& text) {
        entry<void (*)(unsigned int, const char*)>("standin_fail_connect")(number, text.c_str());
    }
    // `index` counts the queries from 0.
    void failQuery(long index, unsigned int number, const std::string& text) {
        entry<void (*)(long, unsigned int, const char*)>("standin_fail_query")(index, number, text.c_str());
    }
    void returnRows(bool on) { entry<void (*)(int)>("standin_return_rows")(on); }
    void failPing(bool on) { entry<void (*)(int)>("standin_fail_ping")(on); }
    // What every SELECT returns in its one row; nullptr for NULL.
    void answerSelects(const char* value) { entry<void (*)(const char*)>("standin_answer_selects")(value); }

    std::vector<std::string> calls() const { return list("standin_call_count", "standin_call"); }
    std::vector<std::string> queries() const { return list("standin_query_count", "standin_query"); }

private:
    template <typename Function>
    Function entry(const char* name) const {
        // dlsym gives an untyped address, so nothing checks Function against the real signature: a
        // changed parameter in stand_in_client.cpp must be repeated in the caller's cast here.
        auto function = reinterpret_cast<Function>(dlsym(handle_, name));
        if (!function) throw std::runtime_error(std::string("stand-in lacks ") + name);
        return function;
    }
    std::vector<std::string> list(const char* countName, const char* itemName) const {
        std::vector<std::string> items;
        const size_t count = entry<size_t (*)()>(countName)();
        // Copies each text at once, because the pointer leads into the library's own list, which
        // later calls change.
        for (size_t i = 0; i < count; ++i) items.emplace_back(entry<const char* (*)(size_t)>(itemName)(i));
        return items;
    }

    void* handle_;
};
