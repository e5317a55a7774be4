#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/one_line.h"
#include "connection/statement.h"

namespace parceldb {

// The application's account, `parceldb`@host: the host part is `localhost`
// unless the database is reached from other machines. A password is set only
// when one is given; without it the account keeps what it has (a new account
// has none, as the grant alone would have made it).
struct AccountOptions {
    std::string host = "localhost";
    std::optional<std::string> password;
};

// A host part the server accepts as a host name, address or pattern: ASCII
// letters, digits and . - _ % : / only, at most 255 characters.
bool isValidAccountHost(std::string_view host);

// An account password the program sets: printable ASCII only, since clients
// disagree on the bytes of anything else (an accented password would be
// stored in bytes the application may never send).
bool isValidAccountPassword(std::string_view password);
inline constexpr std::string_view kAccountPasswordRule =
    "a „parceldb” fiók jelszavában csak ékezet nélküli betű, számjegy, szóköz és írásjel (ASCII) állhat";

// The statements that make the account and give it its rights. The grant
// names exactly the account the rest creates.
class AccountStatements {
public:
    // Throws std::invalid_argument for a host that isValidAccountHost refuses,
    // or a password that isValidAccountPassword refuses.
    explicit AccountStatements(const AccountOptions& account);
    AccountStatements(const AccountStatements&) = delete;
    AccountStatements& operator=(const AccountStatements&) = delete;

    // Before the grant: creates the account when it is missing, then sets the
    // password when one is given.
    std::vector<Statement> preparation() const;
    Statement grant() const { return grant_; }

private:
    OneLine createUser_;
    std::optional<OneLine> setPassword_;
    OneLine grant_;
};

}  // namespace parceldb
