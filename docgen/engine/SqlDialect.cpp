/*
 * Turns SQL written for SQL Server into the form of the server in use, and builds date literals,
 * identifiers and aliases to match. Translate returns the statement unchanged in SQL Server's
 * form; otherwise it cuts the text into tokens, edits or empties their texts in place and joins
 * them again. Tokens are never removed, so indexes stay valid through the pass, and text that no
 * rule touches comes out character for character. A row limit found on the way is held back and
 * put at the end of the joined text.
 */
#include "SqlDialect.h"

#include <vector>

namespace platdoc {

namespace {

// Quoted is a name in double quotes, Bracketed one in square brackets. Symbol is a single
// character that fits no other kind, so <= arrives as two tokens.
enum class TokenKind { Space, Word, Number, String, Quoted, Bracketed, Comment, Symbol };

struct Token {
    TokenKind Kind;
    // Includes the delimiters, so the texts of all tokens joined give the input back.
    QString Text;
};

// With @, # and $ as word characters, @id and #len are single words and cannot match a function
// name by their tail.
bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') ||
           c == QLatin1Char('#') || c == QLatin1Char('$');
}

// Splits SQL text so that literals, quoted names and comments are never looked into.
std::vector<Token> Tokenize(const QString& text) {
    std::vector<Token> tokens;
    const int size = static_cast<int>(text.size());
    int i = 0;
    // Returns the index just past the closing character of a token opened at `from`, or size if it
    // is never closed. For 'it''s' opened at 0 the pair at 3 and 4 is skipped and the quote at 6
    // closes it, giving 7.
    auto until = [&](int from, QChar close) {
        int end = from + 1;
        while (end < size) {
            if (text[end] == close) {
                // A doubled closing character stays inside ('' in a literal, "" and ]] in a
                // name).
                if (end + 1 < size && text[end + 1] == close) {
                    end += 2;
                    continue;
                }
                return end + 1;
            }
            ++end;
        }
        return size;
    };
    while (i < size) {
        const QChar c = text[i];
        // No branch leaves end at i or before it, so each round consumes at least one character
        // and the loop ends.
        int end = i + 1;
        TokenKind kind = TokenKind::Symbol;
        if (c.isSpace()) {
            while (end < size && text[end].isSpace()) {
                ++end;
            }
            kind = TokenKind::Space;
        } else if (c == QLatin1Char('\'')) {
            end = until(i, QLatin1Char('\''));
            kind = TokenKind::String;
        } else if (c == QLatin1Char('"')) {
            end = until(i, QLatin1Char('"'));
            kind = TokenKind::Quoted;
        } else if (c == QLatin1Char('[')) {
            end = until(i, QLatin1Char(']'));
            kind = TokenKind::Bracketed;
        } else if (c == QLatin1Char('-') && i + 1 < size && text[i + 1] == QLatin1Char('-')) {
            // The line break stays out of the comment and starts the next blank token.
            end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? size : end;
            kind = TokenKind::Comment;
        } else if (c == QLatin1Char('/') && i + 1 < size && text[i + 1] == QLatin1Char('*')) {
            end = text.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? size : end + 2;
            kind = TokenKind::Comment;
        } else if (c.isDigit()) {
            // Digits are tested before word characters, which include them: the 10 in TOP 10 is a
            // Number, while the 1 in t1 stays in its word.
            while (end < size && (text[end].isDigit() || text[end] == QLatin1Char('.'))) {
                ++end;
            }
            kind = TokenKind::Number;
        } else if (IsWordChar(c)) {
            while (end < size && IsWordChar(text[end])) {
                ++end;
            }
            kind = TokenKind::Word;
        }
        tokens.push_back({kind, text.mid(i, end - i)});
        i = end;
    }
    return tokens;
}

// The kind is checked first, so only a bare word can match, never a literal or a quoted name.
bool IsWord(const Token& token, const char* word) {
    return token.Kind == TokenKind::Word &&
           token.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// The index of the next token that is neither blank nor comment, from `from` on (or size).
size_t NextSolid(const std::vector<Token>& tokens, size_t from) {
    while (from < tokens.size() &&
           (tokens[from].Kind == TokenKind::Space || tokens[from].Kind == TokenKind::Comment)) {
        ++from;
    }
    return from;
}

}  // namespace

QString TSqlDialect::DateLiteral(TDateTime date) const {
    if (date == NoDate) {
        return QStringLiteral("NULL");
    }
    int year = 0, month = 0, day = 0;
    DecodeDate(date, &year, &month, &day);
    if (!IsSqlServerForm()) {
        // Zero padding makes text order equal date order: '2001-01-05' sorts before '2001-10-01'.
        return QStringLiteral("'%1-%2-%3'")
            .arg(year, 4, 10, QLatin1Char('0'))
            .arg(month, 2, 10, QLatin1Char('0'))
            .arg(day, 2, 10, QLatin1Char('0'));
    }
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("'%1 %2 %3'")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[month - 1]))
        .arg(year, 4, 10, QLatin1Char('0'));
}

QString TSqlDialect::QuotedIdentifier(const QString& name) const {
    QStringList parts;
    // Splitting comes before quoting, so dbo.Orders gives [dbo].[Orders]. Pass bare names: a dot
    // inside brackets or quotes would split as well.
    for (const QString& part : name.trimmed().split(QLatin1Char('.'))) {
        if (IsSqlServerForm()) {
            // A closing bracket within the name is doubled so that it does not end the name early:
            // a]b gives [a]]b].
            parts << QLatin1Char('[') + QString(part).replace(QStringLiteral("]"), "]]") +
                         QLatin1Char(']');
        } else {
            parts << QLatin1Char('"') + QString(part).replace(QStringLiteral("\""), "\"\"") +
                         QLatin1Char('"');
        }
    }
    return parts.join(QLatin1Char('.'));
}

QString TSqlDialect::Concat(const QStringList& parts) const {
    // An empty list gives an empty string, and a single part comes back without an operator.
    return parts.join(IsSqlServerForm() ? QStringLiteral("+") : QStringLiteral("||"));
}

QString TSqlDialect::TempTable(const QString& name) const {
    return IsSqlServerForm() ? name : QuotedIdentifier(name);
}

QString TSqlDialect::ColumnAlias(const QString& alias) const {
    return IsSqlServerForm() ? alias : QuotedIdentifier(alias);
}

QString TSqlDialect::Translate(const QString& statement) const {
    if (IsSqlServerForm()) {
        return statement;
    }
    std::vector<Token> tokens = Tokenize(statement);
    QString limit;
    int depth = 0;
    bool topLevelSelectSeen = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& token = tokens[i];
        if (token.Kind == TokenKind::Symbol) {
            // Parentheses inside literals, quoted names and comments are not Symbol tokens, so
            // they cannot upset the depth.
            if (token.Text == QLatin1String("(")) {
                ++depth;
            } else if (token.Text == QLatin1String(")")) {
                --depth;
            } else if (token.Text == QLatin1String("+")) {
                // Only a literal shows that "+" joins strings rather than adds numbers.
                size_t before = i;
                // Stops one past the previous solid token, or at 0 when there is none, so the
                // unsigned index cannot wrap.
                while (before > 0 && (tokens[before - 1].Kind == TokenKind::Space ||
                                      tokens[before - 1].Kind == TokenKind::Comment)) {
                    --before;
                }
                const size_t after = NextSolid(tokens, i + 1);
                if ((before > 0 && tokens[before - 1].Kind == TokenKind::String) ||
                    (after < tokens.size() && tokens[after].Kind == TokenKind::String)) {
                    // In a + b + 'x' only the second plus changes, since the first has no literal
                    // beside it.
                    token.Text = QStringLiteral("||");
                }
            }
            continue;
        }
        if (token.Kind == TokenKind::Bracketed) {
            // Drops the brackets, reduces ]] to ] and then doubles each double quote: [a]]"b]
            // becomes "a]""b".
            QString name = token.Text.mid(1, token.Text.size() - 2);
            name.replace(QStringLiteral("]]"), QStringLiteral("]"));
            token = {
                TokenKind::Quoted,
                QLatin1Char('"') + name.replace(QStringLiteral("\""), "\"\"") + QLatin1Char('"')};
            continue;
        }
        if (token.Kind != TokenKind::Word) {
            continue;
        }
        const size_t next = NextSolid(tokens, i + 1);
        // A function name counts only with an opening parenthesis after it, so a column called Len
        // is left alone.
        const bool call = next < tokens.size() && tokens[next].Text == QLatin1String("(");
        // The prefix must touch its literal; N and a literal with a blank between them stay as
        // they are.
        if (IsWord(token, "N") && i + 1 < tokens.size() &&
            tokens[i + 1].Kind == TokenKind::String) {
            token.Text.clear();  // N'...' is a national literal; both servers keep UTF-8 text
        } else if (call && IsWord(token, "GETDATE")) {
            const size_t close = NextSolid(tokens, next + 1);
            if (close < tokens.size() && tokens[close].Text == QLatin1String(")")) {
                token.Text = QStringLiteral("CURRENT_TIMESTAMP");
                // CURRENT_TIMESTAMP is written without parentheses. Both are emptied together, so
                // the depth count, which reaches these tokens later in the loop, stays balanced.
                for (size_t k = i + 1; k <= close; ++k) {
                    tokens[k].Text.clear();
                }
            }
        } else if (call && IsWord(token, "ISNULL")) {
            token.Text = QStringLiteral("COALESCE");
        } else if (call && IsWord(token, "LEN")) {
            token.Text = QStringLiteral("LENGTH");
        } else if (call && IsWord(token, "SUBSTRING")) {
            token.Text = QStringLiteral("SUBSTR");
        } else if (depth == 0 && !topLevelSelectSeen && IsWord(token, "SELECT")) {
            // Set even when no TOP follows, so that a later SELECT, say after UNION, cannot supply
            // the limit.
            topLevelSelectSeen = true;
            size_t top = next;
            if (top < tokens.size() &&
                (IsWord(tokens[top], "DISTINCT") || IsWord(tokens[top], "ALL"))) {
                top = NextSolid(tokens, top + 1);
            }
            if (top < tokens.size() && IsWord(tokens[top], "TOP")) {
                size_t count = NextSolid(tokens, top + 1);
                const bool parenthesized =
                    count < tokens.size() && tokens[count].Text == QLatin1String("(");
                if (parenthesized) {
                    count = NextSolid(tokens, count + 1);
                }
                // Only a plain number is moved. In TOP (@n) the count is a Word, and the clause
                // stays as written.
                if (count < tokens.size() && tokens[count].Kind == TokenKind::Number) {
                    limit = tokens[count].Text;
                    size_t last = count;
                    if (parenthesized) {
                        last = NextSolid(tokens, count + 1);
                    }
                    // Emptying everything from TOP to the number, or to its closing parenthesis,
                    // turns SELECT TOP 10 a FROM t into SELECT a FROM t, with 10 kept for the end.
                    for (size_t k = top; k <= last && k < tokens.size(); ++k) {
                        tokens[k].Text.clear();
                    }
                    // The blank after TOP n stays; the one before it goes.
                    if (top > 0 && tokens[top - 1].Kind == TokenKind::Space) {
                        tokens[top - 1].Text.clear();
                    }
                }
            }
        }
    }
    QString result;
    for (const Token& token : tokens) {
        result += token.Text;
    }
    if (!limit.isEmpty()) {
        int end = static_cast<int>(result.size());
        // LIMIT goes in front of trailing blanks and semicolons: SELECT a FROM t; becomes SELECT a
        // FROM t LIMIT 10;
        while (end > 0 && (result[end - 1].isSpace() || result[end - 1] == QLatin1Char(';'))) {
            --end;
        }
        // After a closing line comment LIMIT goes on a line of its own, not into the comment.
        size_t last = tokens.size();
        // Asks the tokens, because the joined text does not tell a comment from a literal that
        // contains two dashes. Tokens emptied above are passed over like blanks.
        while (last > 0 && (tokens[last - 1].Kind == TokenKind::Space ||
                            tokens[last - 1].Text.trimmed() == QLatin1String(";") ||
                            tokens[last - 1].Text.isEmpty())) {
            --last;
        }
        const bool lineComment = last > 0 && tokens[last - 1].Kind == TokenKind::Comment &&
                                 tokens[last - 1].Text.startsWith(QLatin1String("--"));
        result = result.left(end) + (lineComment ? QStringLiteral("\n") : QStringLiteral(" ")) +
                 QStringLiteral("LIMIT ") + limit + result.mid(end);
    }
    return result;
}

}  // namespace platdoc
