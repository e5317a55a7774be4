#include "creation/account.h"

#include <algorithm>
#include <stdexcept>

#include "creation/sql_quoting.h"

namespace parceldb {
namespace {

constexpr std::size_t kMaxHostLength = 255;

// `parceldb`@`host`, the host quoted as an identifier.
std::string accountName(std::string_view host) { return "`parceldb`@" + quotedIdentifier(host); }

}  // namespace

bool isValidAccountHost(std::string_view host) {
    if (host.empty() || host.size() > kMaxHostLength) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view(".-_%:/").find(c) != std::string_view::npos;
    });
}

bool isValidAccountPassword(std::string_view password) {
    return std::all_of(password.begin(), password.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

void AccountStatements::OneLine::set(std::string value) {
    text = std::move(value);
    line = {text};
}

AccountStatements::AccountStatements(const AccountOptions& account) {
    if (!isValidAccountHost(account.host)) {
        throw std::invalid_argument("not a host name, address or pattern: " + account.host);
    }
    if (account.password && !isValidAccountPassword(*account.password)) {
        throw std::invalid_argument(std::string(kAccountPasswordRule));
    }
    const std::string name = accountName(account.host);
    createUser_.set("CREATE USER IF NOT EXISTS " + name);
    if (account.password) {
        setPassword_.emplace();
        setPassword_->set("ALTER USER " + name + " IDENTIFIED BY " + stringLiteral(*account.password));
    }
    // For `localhost` these are the grant's usual bytes.
    grant_.set("GRANT ALL ON `parceldb`.* TO " + name + "; ");
}

std::vector<Statement> AccountStatements::preparation() const {
    std::vector<Statement> statements{createUser_.line};
    if (setPassword_) statements.push_back(setPassword_->line);
    return statements;
}

}  // namespace parceldb
