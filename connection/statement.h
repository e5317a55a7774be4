#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace parceldb {

// A statement is an ordered list of text lines (UTF-8 in the source, no
// line breaks of their own). The executor joins them for the server.
using Statement = std::span<const std::string_view>;

// One row of a result: each column's bytes as the server sent them, or
// nothing for NULL. Valid only while the row is being handled.
using ResultRow = std::span<const std::optional<std::string_view>>;
using RowHandler = std::function<void(ResultRow)>;

class StatementExecutor {
public:
    virtual ~StatementExecutor() = default;
    // Before a run: a connection opened earlier that the server has closed
    // since is opened again. Sends no statement. Throws DatabaseError.
    virtual void renewIfStale() = 0;
    // Sends one statement; throws DatabaseError when it cannot be executed.
    virtual void execute(Statement lines) = 0;
    // Sends one statement that returns a single value: the first column of its
    // first row, or nothing for NULL or no row. Throws DatabaseError.
    virtual std::optional<std::string> selectValue(Statement lines) = 0;
    // Sends one statement and hands its rows to `eachRow` one by one as they
    // arrive, without converting them. An exception from `eachRow` ends the
    // reading and passes on. Throws DatabaseError.
    virtual void selectRows(Statement lines, const RowHandler& eachRow) = 0;
    // Whether the session reached the server over TCP rather than a local
    // socket, as the client knows it: the server is not asked. Meaningful
    // once a statement has been sent.
    virtual bool overTcp() = 0;
    // A second session to the same server as the same login, opened now, for
    // work beside this one's statements (they run one at a time); nothing
    // where the executor has no connection of its own. Throws DatabaseError.
    virtual std::unique_ptr<StatementExecutor> openCompanion() { return nullptr; }
};

// Passes every call on to another executor; decorators override what they change.
class ForwardingExecutor : public StatementExecutor {
public:
    explicit ForwardingExecutor(StatementExecutor& inner) : inner_(inner) {}
    void renewIfStale() override { inner_.renewIfStale(); }
    void execute(Statement lines) override { inner_.execute(lines); }
    std::optional<std::string> selectValue(Statement lines) override { return inner_.selectValue(lines); }
    void selectRows(Statement lines, const RowHandler& eachRow) override { inner_.selectRows(lines, eachRow); }
    bool overTcp() override { return inner_.overTcp(); }
    std::unique_ptr<StatementExecutor> openCompanion() override { return inner_.openCompanion(); }

protected:
    StatementExecutor& inner_;
};

}  // namespace parceldb
