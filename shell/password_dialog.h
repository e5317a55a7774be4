#pragma once

#include <QString>

#include <optional>
#include <string>

namespace parceldb {

// A small dialog that asks for a password without showing it; nothing when
// the user cancels it.
std::optional<std::string> askPassword(const QString& label);

// Its labels.
inline constexpr char kServerPasswordLabel[] = "A kiszolgáló jelszava:";
inline constexpr char kAccountPasswordLabel[] = "A „parceldb” fiók új jelszava:";

}  // namespace parceldb
