/*
 * Builds the SQL that creates the application's account, optionally sets its password, and grants
 * it rights. Constructing AccountStatements checks host and password while the first member, the
 * CREATE USER text, is initialized. A refused value therefore throws before the password and grant
 * texts, which repeat the host without checking it, are built. Run the statements from
 * preparation() before grant().
 */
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
    // A byte of 0x80 or more fails whether char is signed (negative, below 0x20) or unsigned
    // (above 0x7E). An empty password passes and is set as empty.
    return std::all_of(password.begin(), password.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

namespace {

// The account's name, once its host and password have passed.
std::string checkedAccountName(const AccountOptions& account) {
    if (!isValidAccountHost(account.host)) {
        throw std::invalid_argument("not a host name, address or pattern: " + account.host);
    }
    if (account.password && !isValidAccountPassword(*account.password)) {
        throw std::invalid_argument(std::string(kAccountPasswordRule));
    }
    return accountName(account.host);
}

std::optional<OneLine> passwordSetting(const AccountOptions& account) {
    if (!account.password) return std::nullopt;
    return OneLine("ALTER USER " + accountName(account.host) + " IDENTIFIED BY " + stringLiteral(*account.password));
}

}  // namespace

AccountStatements::AccountStatements(const AccountOptions& account)
    : createUser_("CREATE USER IF NOT EXISTS " + checkedAccountName(account)),
      setPassword_(passwordSetting(account)),
      // For `localhost` these are the grant's usual bytes.
      grant_("GRANT ALL ON `parceldb`.* TO " + accountName(account.host) + "; ") {}

std::vector<Statement> AccountStatements::preparation() const {
    std::vector<Statement> statements{createUser_};
    // ALTER USER needs an existing account, so it follows the CREATE. It also changes the password
    // of an account that IF NOT EXISTS left alone.
    if (setPassword_) statements.push_back(*setPassword_);
    return statements;
}

}  // namespace parceldb
