/*
 * Turns the text of a template expression into a tree and computes its value against a Context.
 * parse() runs Parser, a recursive descent with one method per level of precedence, and lists the
 * aggregates found; evaluate() charges the tree's size to the context's work budget and then walks
 * the tree with Evaluation. Aggregates are not added up here: the address of an aggregate's node
 * is the key by which the walk asks the context for the total, and aggregateArgument() gives one
 * row's share of it. A text that does not parse leaves a message and no tree; an operation without
 * a result yields an invalid QVariant, not an error.
 */
#include "platform/report/ReportExpression.h"

#include "platform/Clock.h"
#include "platform/NumberFormat.h"
#include "platform/report/ReportValue.h"

#include <QDateTime>
#include <QVarLengthArray>
#include <cmath>
#include <functional>
#include <limits>

namespace report {

// One node of the tree; which members count depends on kind. Const uses value alone, Field uses
// both names, Var uses name. Unary has one argument, Binary two, Call as many as were written, and
// Aggregate one or, for COUNT, none. height, size and hasAggregate are summed up from the children
// by Parser::inner while the tree is built, so the bounds and the budget need no second walk.
struct ReportExpression::Node {
    enum class Kind { Const, Field, Var, Unary, Binary, Call, Aggregate };
    Kind kind = Kind::Const;
    QVariant value;
    QString name;  // field's data set, variable, operator, function
    QString name2; // field name, aggregate's band
    std::vector<std::unique_ptr<Node>> args;
    int height = 1;            // levels of the tree from here down
    qint64 size = 1;           // nodes of the tree from here down
    bool hasAggregate = false; // an aggregate here or below
};

namespace {

using Node = ReportExpression::Node;
using NodePtr = std::unique_ptr<Node>;

// Levels an expression may nest (brackets, operators, calls); evaluating and freeing
// the tree recurse over them. No layout comes near it.
constexpr int MaxDepth = 256;

// Every character above 127 counts as a letter, so Chinese names need no quotes; full-width
// punctuation becomes part of a name by the same rule. Digits and # are accepted only after the
// first character, by isIdentChar.
bool isIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 127;
}
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') || c.unicode() > 127;
}

// Takes off one outer pair of double quotes. The size test keeps a lone quote, which is both the
// start and the end of its text, from being cut with a negative length.
QString unquote(QString s) {
    s = s.trimmed();
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        s = s.mid(1, s.size() - 2);
    return s;
}

// Collects the aggregates of a parsed tree in the order written; the keys are nodes
// of that tree, so they live as long as the expression.
void collectAggregates(const Node& n, std::vector<ReportExpression::Aggregate>& out) {
    // The walk goes from left to right and parents come before children, so the list follows the
    // written order: SUM(a.x) / COUNT(b) lists SUM first. Each occurrence gets its own entry,
    // equal ones included.
    if (n.kind == Node::Kind::Aggregate) {
        out.push_back({&n, n.name, n.name2});
        return; // its arguments hold none
    }
    for (const NodePtr& a : n.args)
        collectAggregates(*a, out);
}

// Reads the text once from left to right with m_pos as its only cursor. Precedence rises from
// parseOr through parseAnd, parseCompare, parseAdd, parseMul and parseUnary to parsePrimary, so a
// or b and c = 1 + 2 * 3 groups as a or (b and (c = (1 + (2 * 3)))). A method that fails returns
// nullptr after calling fail(), and its callers pass the nullptr up. The text is held by reference
// and must outlive the parser.
class Parser {
public:
    // budget: the nodes the parse may make (null: no bound), each one made taken from it.
    Parser(const QString& s, qint64* budget) : m_s(s), m_budget(budget) {}

    NodePtr parseAll() {
        NodePtr n = parseOr();
        skipWs();
        // What is left after a whole expression is an error, not ignored: "1 2" stops behind the 1
        // and reports unexpected '2' at 3. At most ten characters of the rest are quoted in the
        // message.
        if (n && m_pos < m_s.size())
            fail(QStringLiteral("unexpected '%1'").arg(m_s.mid(m_pos, 10)));
        return m_error.isEmpty() ? std::move(n) : nullptr;
    }
    const QString& error() const { return m_error; }

private:
    // Only the first failure is kept, because it lies nearest to the cause; callers on the way up
    // may add their own, such as a missing bracket, without hiding it. Positions are told from 1.
    void fail(const QString& why) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 at %2").arg(why).arg(m_pos + 1);
    }
    void skipWs() {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
    }
    // Past the end this gives a null character, which equals no operator or bracket and starts no
    // name, so callers may look ahead without testing the length.
    QChar peek(qsizetype ahead = 0) const { return m_pos + ahead < m_s.size() ? m_s[m_pos + ahead] : QChar(); }
    // Moves past blanks even when the operator does not match. That costs nothing, as blanks
    // between tokens have no meaning, but quoted text must not be read through it.
    bool matchOp(const char* op) {
        skipWs();
        const QLatin1StringView v(op);
        if (QStringView(m_s).mid(m_pos).startsWith(v)) {
            m_pos += v.size();
            return true;
        }
        return false;
    }
    // A keyword (and, or, not, div, mod) that is not the start of a longer name.
    bool matchWord(const char* word) {
        skipWs();
        const QLatin1StringView v(word);
        if (!QStringView(m_s).mid(m_pos).startsWith(v, Qt::CaseInsensitive))
            return false;
        // The character after the word decides: "order" does not begin with the operator or, and
        // "mod2" is a name, while "div(" is the operator followed by a bracket.
        if (m_pos + v.size() < m_s.size() && isIdentChar(m_s[m_pos + v.size()]))
            return false;
        m_pos += v.size();
        return true;
    }

    // A new node; nullptr (and the parse fails) once the budget of nodes is spent.
    NodePtr node(Node::Kind kind) {
        // The caller's counter is lowered directly, so one budget can span several parses, and
        // nodes of a parse that fails are not given back. A budget of 3 allows three nodes; the
        // fourth takes it to -1 and fails, as does each later one.
        if (m_budget && --*m_budget < 0) {
            fail(QStringLiteral("too many nodes"));
            return nullptr;
        }
        auto n = std::make_unique<Node>();
        n->kind = kind;
        return n;
    }
    NodePtr makeConst(const QVariant& v) {
        NodePtr n = node(Node::Kind::Const);
        if (n)
            n->value = v;
        return n;
    }

    // A node over args; nullptr (and the parse fails) when the tree grows too deep.
    NodePtr inner(Node::Kind kind, const QString& name, std::vector<NodePtr> args) {
        NodePtr n = node(kind);
        if (!n)
            return nullptr;
        n->name = name;
        // The height must be bounded here as well as the nesting in parseUnary: 1+1+1+... is read
        // by a loop without deeper recursion, yet each + puts the tree so far under a new node. A
        // sum of 256 numbers has height 256 and passes; one more fails. The arguments of a refused
        // node are freed with it.
        for (const NodePtr& a : args) {
            n->height = qMax(n->height, a->height + 1);
            n->size += a->size;
            n->hasAggregate = n->hasAggregate || a->hasAggregate;
        }
        if (n->height > MaxDepth) {
            fail(QStringLiteral("nested too deeply"));
            return nullptr;
        }
        n->args = std::move(args);
        return n;
    }

    // Accepts the nullptr of an operand that failed, so the loops of the levels above can pass on
    // what they parsed unchecked and end on the nullptr that comes back.
    NodePtr binary(const QString& op, NodePtr a, NodePtr b) {
        if (!a || !b)
            return nullptr;
        std::vector<NodePtr> args;
        args.push_back(std::move(a));
        args.push_back(std::move(b));
        return inner(Node::Kind::Binary, op, std::move(args));
    }

    // Like the add and multiply levels, this folds each operator into left as it is read, which
    // groups equal operators from the left: a or b xor c is (a or b) xor c, and 10 - 4 - 3 is (10
    // - 4) - 3 = 3.
    NodePtr parseOr() {
        NodePtr left = parseAnd();
        while (left) {
            if (matchWord("or"))
                left = binary(QStringLiteral("or"), std::move(left), parseAnd());
            else if (matchWord("xor"))
                left = binary(QStringLiteral("xor"), std::move(left), parseAnd());
            else
                break;
        }
        return left;
    }
    NodePtr parseAnd() {
        NodePtr left = parseCompare();
        while (left && matchWord("and"))
            left = binary(QStringLiteral("and"), std::move(left), parseCompare());
        return left;
    }
    NodePtr parseCompare() {
        NodePtr left = parseAdd();
        if (!left)
            return left;
        // The order of the list matters: the two-character operators come before their first
        // characters, or a <> b would be read as a < followed by a stray >. At most one comparison
        // is taken, so "1 = 2 = 3" is not a chain: parseAll finds "= 3" left over and fails.
        // Brackets are needed to compare a comparison's result.
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"})
            if (matchOp(op))
                return binary(QString::fromLatin1(op), std::move(left), parseAdd());
        return left;
    }
    NodePtr parseAdd() {
        NodePtr left = parseMul();
        while (left) {
            if (matchOp("+"))
                left = binary(QStringLiteral("+"), std::move(left), parseMul());
            else if (matchOp("-"))
                left = binary(QStringLiteral("-"), std::move(left), parseMul());
            else
                break;
        }
        return left;
    }
    NodePtr parseMul() {
        NodePtr left = parseUnary();
        while (left) {
            if (matchOp("*"))
                left = binary(QStringLiteral("*"), std::move(left), parseUnary());
            else if (matchOp("/"))
                left = binary(QStringLiteral("/"), std::move(left), parseUnary());
            else if (matchWord("div"))
                left = binary(QStringLiteral("div"), std::move(left), parseUnary());
            else if (matchWord("mod"))
                left = binary(QStringLiteral("mod"), std::move(left), parseUnary());
            else
                break;
        }
        return left;
    }
    // Every nesting (a bracket, a call's argument, a sign) passes here: the parse's
    // own recursion is bounded as the tree is.
    NodePtr parseUnary() {
        // Brackets, call arguments and signs all come back through here, so m_nesting counts how
        // deep the recursion stands. A number may stand in 255 brackets; with 256 the check
        // refuses it. The counter falls again on failure too, since parseSigned returns normally
        // with nullptr.
        if (m_nesting >= MaxDepth) {
            fail(QStringLiteral("nested too deeply"));
            return nullptr;
        }
        ++m_nesting;
        NodePtr n = parseSigned();
        --m_nesting;
        return n;
    }
    // A sign or not binds tighter than any operator between two operands: not a = b is (not a) =
    // b, and -2 * 3 is (-2) * 3. A leading + makes no node, but goes through parseUnary so that a
    // long row of them still counts as nesting.
    NodePtr parseSigned() {
        QString op;
        if (matchOp("-"))
            op = QStringLiteral("-");
        else if (matchOp("+"))
            return parseUnary();
        else if (matchWord("not"))
            op = QStringLiteral("not");
        if (op.isEmpty())
            return parsePrimary();
        NodePtr a = parseUnary();
        if (!a)
            return nullptr;
        std::vector<NodePtr> args;
        args.push_back(std::move(a));
        return inner(Node::Kind::Unary, op, std::move(args));
    }

    // Text of a <...> reference or a quoted name: up to the closing character,
    // double-quoted parts taken whole.
    bool readUntil(QChar close, QString& out) {
        // The quotes stay in out, since reference() needs them to tell a dot inside a name from
        // the separator; it strips them afterwards. In <A."x>y"> the first > is inside quotes and
        // does not close. An odd quote makes the search run to the end and fail.
        bool quoted = false;
        while (m_pos < m_s.size()) {
            const QChar c = m_s[m_pos++];
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (c == close && !quoted)
                return true;
            out += c;
        }
        return false;
    }
    // Text up to the next double quote (the opening one already read).
    bool readQuoted(QString& out) {
        // There is no escape here: the first double quote ends the text, unlike single-quoted
        // text, where a doubled quote stands for one.
        const qsizetype end = m_s.indexOf(QLatin1Char('"'), m_pos);
        if (end < 0)
            return false;
        out = m_s.mid(m_pos, end - m_pos);
        m_pos = end + 1;
        return true;
    }

    // A data set's name may hold blanks, as in 主 表."单号": where words follow the first
    // one, separated by blanks and ending at the dot before a field, the name runs to
    // the last of them, its blanks as written. A word that is an operator (a and b."x")
    // ends no name. Returns where the name ends (end, the first word's end, otherwise).
    qsizetype dataSetNameEnd(qsizetype end) const {
        // p looks ahead and last marks the end of the last whole word. For 主 表."单号" the search
        // enters with 1, takes the second word up to 3, meets the dot and returns 3. For a + b."x"
        // it meets the +, which starts no name, and returns 1. p == last means no blank follows
        // the word, so a character touching it ends the search too.
        qsizetype p = end, last = end;
        for (;;) {
            while (p < m_s.size() && m_s[p].isSpace())
                ++p;
            if (p < m_s.size() && m_s[p] == QLatin1Char('.'))
                break;
            if (p == last || p >= m_s.size() || !isIdentStart(m_s[p]))
                return end;
            const qsizetype word = p;
            while (p < m_s.size() && isIdentChar(m_s[p]))
                ++p;
            static const QStringList operators = {QStringLiteral("and"), QStringLiteral("or"),  QStringLiteral("xor"),
                                                  QStringLiteral("not"), QStringLiteral("div"), QStringLiteral("mod")};
            if (operators.contains(m_s.mid(word, p - word), Qt::CaseInsensitive))
                return end;
            last = p;
        }
        // A dot joins the words only where a field can follow it, by the same test that
        // parsePrimary then makes. Otherwise the first word stands alone and the rest is left to
        // the callers.
        const QChar next = p + 1 < m_s.size() ? m_s[p + 1] : QChar();
        return next == QLatin1Char('"') || isIdentStart(next) ? last : end;
    }

    NodePtr reference(const QString& content) {
        // DataSet."field" or DataSet.field, else a variable name.
        bool quoted = false;
        // The first dot outside quotes separates data set and field, and later dots belong to the
        // field: <A.b.c> is field b.c of A, while <"a.b"."c"> is field c of a.b. A dot in the
        // first place has no data set before it, so the whole content is taken as a variable name.
        qsizetype dot = -1;
        for (qsizetype i = 0; i < content.size(); ++i) {
            if (content[i] == QLatin1Char('"'))
                quoted = !quoted;
            else if (content[i] == QLatin1Char('.') && !quoted) {
                dot = i;
                break;
            }
        }
        NodePtr n = node(dot > 0 ? Node::Kind::Field : Node::Kind::Var);
        if (!n)
            return nullptr;
        if (dot > 0) {
            n->name = unquote(content.left(dot));
            n->name2 = unquote(content.mid(dot + 1));
        } else {
            n->name = unquote(content);
        }
        if (n->name.isEmpty()) {
            fail(QStringLiteral("empty reference"));
            return nullptr;
        }
        return n;
    }

    NodePtr parsePrimary() {
        skipWs();
        if (m_pos >= m_s.size()) {
            fail(QStringLiteral("unexpected end"));
            return nullptr;
        }
        const QChar c = m_s[m_pos];
        if (c.isDigit() || (c == QLatin1Char('.') && peek(1).isDigit())) {
            const qsizetype start = m_pos;
            // Any number of dots is swallowed, so 1.2.3 is taken whole and refused as a bad number
            // by the conversion, not split into 1.2 and .3.
            while (m_pos < m_s.size() && (m_s[m_pos].isDigit() || m_s[m_pos] == QLatin1Char('.')))
                ++m_pos;
            if (m_pos < m_s.size() && (m_s[m_pos] == QLatin1Char('e') || m_s[m_pos] == QLatin1Char('E')) &&
                (peek(1).isDigit() ||
                 ((peek(1) == QLatin1Char('-') || peek(1) == QLatin1Char('+')) && peek(2).isDigit()))) {
                // Steps over the e and the character after it, which the condition has shown to be
                // a digit or a sign before a digit. In 2e-3 this passes "e-" and the loop takes
                // the 3; an e without digits is not part of the number and is left standing.
                m_pos += 2;
                while (m_pos < m_s.size() && m_s[m_pos].isDigit())
                    ++m_pos;
            }
            bool ok = false;
            const double v = m_s.mid(start, m_pos - start).toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("bad number"));
                return nullptr;
            }
            return makeConst(v);
        }
        if (c == QLatin1Char('\'')) {
            QString text;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_s.size()) {
                    fail(QStringLiteral("unterminated text"));
                    return nullptr;
                }
                const QChar ch = m_s[m_pos++];
                if (ch == QLatin1Char('\'')) {
                    // A doubled quote is one quote of the text: 'it''s' gives it's. Only a quote
                    // without a second behind it ends the text.
                    if (peek() == QLatin1Char('\'')) {
                        text += ch;
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                text += ch;
            }
            return makeConst(text);
        }
        if (c == QLatin1Char('"')) {
            ++m_pos;
            QString text;
            if (!readQuoted(text)) {
                fail(QStringLiteral("unterminated text"));
                return nullptr;
            }
            return makeConst(text);
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            const QLatin1Char close(c == QLatin1Char('(') ? ')' : ']');
            ++m_pos;
            NodePtr inner = parseOr();
            skipWs();
            // Round and square brackets mean the same but must match in kind. When the inside has
            // already failed, its message stays, because fail() keeps the first one.
            if (!inner || peek() != close) {
                fail(QStringLiteral("missing '%1'").arg(close));
                return nullptr;
            }
            ++m_pos;
            return inner;
        }
        if (c == QLatin1Char('<')) {
            ++m_pos;
            QString content;
            if (!readUntil(QLatin1Char('>'), content)) {
                fail(QStringLiteral("missing '>'"));
                return nullptr;
            }
            return reference(content);
        }
        if (isIdentStart(c)) {
            const qsizetype start = m_pos;
            while (m_pos < m_s.size() && isIdentChar(m_s[m_pos]))
                ++m_pos;
            // The name may grow over blanks here, but only when a dot and a field follow. Blanks
            // are then skipped before the dot or the bracket is looked for, so SUM (x) is a call
            // as SUM(x) is.
            m_pos = dataSetNameEnd(m_pos);
            const QString ident = m_s.mid(start, m_pos - start);
            const qsizetype afterIdent = m_pos;
            skipWs();
            if (peek() == QLatin1Char('.') && (peek(1) == QLatin1Char('"') || isIdentStart(peek(1)))) {
                ++m_pos;
                QString fieldName;
                if (peek() == QLatin1Char('"')) {
                    ++m_pos;
                    if (!readQuoted(fieldName)) {
                        fail(QStringLiteral("unterminated field name"));
                        return nullptr;
                    }
                } else {
                    const qsizetype fs = m_pos;
                    while (m_pos < m_s.size() && isIdentChar(m_s[m_pos]))
                        ++m_pos;
                    fieldName = m_s.mid(fs, m_pos - fs);
                }
                NodePtr n = node(Node::Kind::Field);
                if (!n)
                    return nullptr;
                n->name = ident;
                n->name2 = fieldName;
                return n;
            }
            if (peek() == QLatin1Char('('))
                return call(ident);
            // Only a name with neither a field nor a bracket behind it comes this far, so true,
            // false, null and nil are constants when they stand alone, while true.x is a field of
            // a data set named true.
            m_pos = afterIdent;
            if (ident.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return makeConst(true);
            if (ident.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return makeConst(false);
            if (ident.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ||
                ident.compare(QLatin1String("nil"), Qt::CaseInsensitive) == 0)
                return makeConst(QVariant());
            NodePtr n = node(Node::Kind::Var);
            if (!n)
                return nullptr;
            n->name = ident;
            return n;
        }
        fail(QStringLiteral("unexpected '%1'").arg(c));
        return nullptr;
    }

    NodePtr call(const QString& ident) {
        ++m_pos; // (
        std::vector<NodePtr> args;
        skipWs();
        if (peek() == QLatin1Char(')'))
            ++m_pos;
        else
            for (;;) {
                NodePtr a = parseOr();
                if (!a)
                    return nullptr;
                args.push_back(std::move(a));
                skipWs();
                if (peek() == QLatin1Char(',')) {
                    ++m_pos;
                    continue;
                }
                if (peek() == QLatin1Char(')')) {
                    ++m_pos;
                    break;
                }
                fail(QStringLiteral("missing ')'"));
                return nullptr;
            }
        const QString fn = ident.toUpper();
        // MIN and MAX exist both as aggregates and as functions of two numbers, and the second
        // argument's form decides. MAX(<A.x>, Band1) is an aggregate over Band1, since a plain
        // name parses as a variable; MAX(<A.x>, 5) compares two values. A variable in second place
        // is therefore always read as a band, its value never asked for.
        const bool secondIsBand = args.size() >= 2 && args[1]->kind == Node::Kind::Var;
        const bool aggregate =
            (fn == QLatin1String("COUNT") && args.size() <= 2) ||
            ((fn == QLatin1String("SUM") || fn == QLatin1String("AVG")) && !args.empty() && args.size() <= 3) ||
            ((fn == QLatin1String("MIN") || fn == QLatin1String("MAX")) && (args.size() == 1 || secondIsBand));
        if (!aggregate)
            return inner(Node::Kind::Call, fn, std::move(args));
        // An aggregate adds up rows of its band; one inside another's arguments
        // has no rows of its own to add up.
        for (const NodePtr& a : args)
            if (a->hasAggregate) {
                fail(QStringLiteral("%1 inside an aggregate").arg(fn));
                return nullptr;
            }
        // The band is the name written as COUNT's first argument or as the second argument of the
        // others; it stays empty where none is given or where something other than a plain name
        // stands there. It goes into name2, from which collectAggregates passes it on.
        QString band;
        std::vector<NodePtr> kept; // COUNT adds up no value
        if (fn == QLatin1String("COUNT")) {
            if (!args.empty() && args[0]->kind == Node::Kind::Var)
                band = args[0]->name;
        } else {
            if (secondIsBand)
                band = args[1]->name;
            // Only the value is kept: the band and any argument after it are dropped with args, so
            // they count neither in the node's size nor in its height. The nodes they took from
            // the budget stay spent.
            kept.push_back(std::move(args[0]));
        }
        NodePtr n = inner(Node::Kind::Aggregate, fn, std::move(kept));
        if (n) {
            n->name2 = band;
            n->hasAggregate = true;
        }
        return n;
    }

    const QString& m_s;
    qint64* m_budget;
    qsizetype m_pos = 0;
    int m_nesting = 0;
    QString m_error;
};

bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}
bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

QVariant number(double d) {
    return QVariant(d);
}

// Texts joined by + hold up to this many characters; a longer one has no result, so
// that texts which join each other again and again (template variables) stay small.
constexpr qsizetype MaxJoinedText = 65536;

// The first place of needle in text, as QString::indexOf finds it, in time linear in both
// (Knuth, Morris and Pratt): a search that compares the needle again at each place it shifts
// to is quadratic where text and needle repeat themselves.
qsizetype find(QStringView text, QStringView needle) {
    const qsizetype m = needle.size();
    if (m <= 1)
        return m == 0 ? 0 : text.indexOf(needle[0]);
    QVarLengthArray<qsizetype, 64> border(m); // the longest proper border of each start of needle
    // For needle aab the borders are 0, 1, 0: after aa has matched, its last a can serve as the
    // first a of a new try.
    border[0] = 0;
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = border[k - 1];
        if (needle[i] == needle[k])
            ++k;
        border[i] = k;
    }
    // k is the length of needle matched so far, and i never moves back. Searching aab in aaab, two
    // characters match, the third a differs from b, k falls to border 1 and grows to 2 again with
    // the same a; the b then completes the match at i = 3, which gives 3 - 3 + 1 = 1.
    for (qsizetype i = 0, k = 0; i < text.size(); ++i) {
        while (k > 0 && text[i] != needle[k])
            k = border[k - 1];
        if (text[i] == needle[k])
            ++k;
        if (k == m)
            return i - m + 1;
    }
    return -1;
}

using Work = ReportExpression::Work;

// One evaluation of a tree: the context answers fields, variables and aggregates, and is told
// the work of each operation on texts before it is done; once the context's budget is spent,
// an operation has no result.
class Evaluation {
public:
    explicit Evaluation(ReportExpression::Context& ctx) : m_ctx(ctx) {}

    QVariant eval(const Node& n) {
        switch (n.kind) {
        case Node::Kind::Const:
            return n.value;
        // A field or a variable is looked up by its names, compared and hashed a character at a time.
        case Node::Kind::Field:
            return work(n.name.size() + n.name2.size(), Work::Copied) ? m_ctx.field(n.name, n.name2) : QVariant();
        case Node::Kind::Var:
            return work(n.name.size(), Work::Copied) ? m_ctx.variable(n.name) : QVariant();
        case Node::Kind::Aggregate:
            // The node's own address is the key under which collectAggregates listed it, so two
            // equal aggregates in one expression are still asked for separately.
            return m_ctx.aggregate(&n);
        case Node::Kind::Unary: {
            const QVariant a = eval(*n.args[0]);
            // not has a result for a null too: truthy() takes null as false, so not null is true.
            // The minus sign below leaves a null, or a text that is no number, without a result.
            if (n.name == QLatin1String("not"))
                return !truthy(a);
            if (isNull(a))
                return {};
            bool ok = false;
            const double d = toNumber(a, &ok);
            return ok ? QVariant(-d) : QVariant();
        }
        case Node::Kind::Binary: {
            const QString& op = n.name;
            // and and or stop as soon as the left side decides, so the fields and variables on the
            // right are then not looked up. The other operators evaluate both sides, the left one
            // first.
            if (op == QLatin1String("and"))
                return truthy(eval(*n.args[0])) && truthy(eval(*n.args[1]));
            if (op == QLatin1String("or"))
                return truthy(eval(*n.args[0])) || truthy(eval(*n.args[1]));
            const QVariant a = eval(*n.args[0]), b = eval(*n.args[1]);
            if (op == QLatin1String("xor"))
                return truthy(a) != truthy(b);
            if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
                op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">="))
                return compare(op, a, b);
            return arithmetic(op, a, b);
        }
        case Node::Kind::Call:
            return call(n);
        }
        return {};
    }

    // The work of a tree's nodes, told before it is walked.
    bool visit(const Node& n) { return m_ctx.work(n.size * Work::Node); }

private:
    // No characters cost nothing and pass without asking the context, even once the budget is
    // spent. The widening to 64 bits comes before the multiplication, so the product is not cut to
    // a narrower type.
    bool work(qsizetype characters, qint64 weight) {
        return characters == 0 || m_ctx.work(qint64(characters) * weight);
    }

    // The printed text of a value; a field's bytes are read as a text, a date's text is written.
    QString toText(const QVariant& v) {
        // Bytes are charged before they are read, because their size is known; a date's length is
        // known only once its text exists, so it is charged afterwards and the text dropped if the
        // budget does not bear it. The null string returned then differs from an empty text, which
        // the date functions in call() rely on.
        if (v.typeId() == QMetaType::QByteArray && !work(value::textSize(v), Work::Copied))
            return {};
        QString out = value::toText(v);
        if (value::isDateOrTime(v) && !work(out.size(), Work::Formatted))
            return {};
        return out;
    }
    // A value as a number, a text read for it.
    double toNumber(const QVariant& v, bool* ok = nullptr) {
        // Without budget the value counts as unreadable: ok is false and the number 0, the same
        // form in which callers already handle a text that is no number.
        if (!work(value::textSize(v), Work::Scanned)) {
            if (ok)
                *ok = false;
            return 0;
        }
        return value::toNumber(v, ok);
    }
    // A value read as a date (invalid when it is none); nullopt when the budget leaves no room.
    std::optional<QDateTime> toDateTime(const QVariant& v) {
        // A value that already is a date needs no reading and costs nothing here; anything else
        // pays for its characters plus a fixed part before it is read.
        if (v.typeId() != QMetaType::QDateTime && v.typeId() != QMetaType::QDate &&
            !m_ctx.work(value::textSize(v) * Work::Formatted + Work::DateRead))
            return std::nullopt;
        // Whether the DateByQt part is owed is known only after the reading, so it is charged
        // afterwards and the date is given up when the budget cannot bear it. Callers must keep
        // the two failures apart: nullopt has no result, while an invalid date prints empty.
        bool byQt = false;
        const QDateTime t = value::toDateTime(v, &byQt);
        return !byQt || m_ctx.work(Work::DateByQt) ? std::optional(t) : std::nullopt;
    }

    // Decides conditions: null is false, a Bool is itself, whatever reads as a number is true
    // unless it is 0, and of the other values only the text true, in any case of letters, is true.
    // So 'abc' is false.
    bool truthy(const QVariant& v) {
        if (isNull(v))
            return false;
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        bool ok = false;
        const double d = toNumber(v, &ok);
        if (ok)
            return d != 0;
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }

    QVariant joined(const QVariant& a, const QVariant& b) {
        const QString x = toText(a), y = toText(b);
        // The length is checked before the texts are joined, so a text that is too long is never
        // built. Exactly 65536 characters are still allowed.
        if (x.size() + y.size() > MaxJoinedText || !work(x.size() + y.size(), Work::Copied))
            return {};
        return x + y;
    }

    QVariant arithmetic(const QString& op, const QVariant& a, const QVariant& b) {
        // Two texts are always joined, even when both read as numbers: '1' + '2' is 12. With at
        // most one text, + adds when both sides read as numbers, so '1' + 2 is 3, and joins their
        // printed texts otherwise, as in 'No' + 5. A null beside a value that is not a text, or
        // two nulls, gives no result.
        if (op == QLatin1String("+")) {
            if (isText(a) && isText(b))
                return joined(a, b);
            if (isNull(a) || isNull(b))
                return {};
            bool okA = false, okB = false;
            const double x = toNumber(a, &okA), y = toNumber(b, &okB);
            if (okA && okB)
                return number(x + y);
            return joined(a, b);
        }
        if (isNull(a) || isNull(b))
            return {};
        bool okA = false, okB = false;
        const double x = toNumber(a, &okA), y = toNumber(b, &okB);
        if (!okA || !okB)
            return {};
        if (op == QLatin1String("-"))
            return number(x - y);
        if (op == QLatin1String("*"))
            return number(x * y);
        if (op == QLatin1String("/"))
            return y == 0 ? QVariant() : number(x / y);
        // div and mod work on the whole parts; one outside the 64-bit range, a zero
        // divisor or a quotient beyond the range (-2^63 div -1) has no result.
        const std::optional<qint64> xi = value::toInteger(x), yi = value::toInteger(y);
        if (!xi || !yi || *yi == 0)
            return {};
        if (op == QLatin1String("mod")) // x mod -1 is 0; the processor traps on -2^63 % -1
            return number(*yi == -1 ? 0.0 : double(*xi % *yi));
        if (*xi == std::numeric_limits<qint64>::min() && *yi == -1)
            return {}; // 2^63
        return number(double(*xi / *yi));
    }

    // Brings both sides to an order c of negative, zero or positive, then reads the operator from
    // it. Two texts that both read as numbers compare as numbers, so '10' > '9' holds although 1
    // sorts before 9. If either side is no number, or a text meets a value that is neither text
    // nor number, the printed texts are compared, by character code and with regard to case.
    QVariant compare(const QString& op, const QVariant& a, const QVariant& b) {
        int c = 0;
        bool okA = false, okB = false;
        const double x = toNumber(a, &okA), y = toNumber(b, &okB);
        if (okA && okB && (value::isNumber(a) || value::isNumber(b) || (!isText(a) && !isText(b))))
            c = x < y ? -1 : (x > y ? 1 : 0);
        else if (okA && okB && isText(a) && isText(b))
            c = x < y ? -1 : (x > y ? 1 : 0);
        else {
            const QString s = toText(a), t = toText(b);
            if (!work(s.size() + t.size(), Work::Copied))
                return {};
            c = s.compare(t);
        }
        if (op == QLatin1String("="))
            return c == 0;
        if (op == QLatin1String("<>"))
            return c != 0;
        if (op == QLatin1String("<"))
            return c < 0;
        if (op == QLatin1String(">"))
            return c > 0;
        if (op == QLatin1String("<="))
            return c <= 0;
        return c >= 0;
    }

    // A format's result, its pattern and what it wrote counting as formatted characters; none
    // when the format gives none.
    std::optional<QString> formatted(const QString& pattern, const std::function<std::optional<QString>()>& format) {
        // The pattern is charged before the format runs, since its length is known; what the
        // format writes can be longer than the pattern and is charged once it is there.
        if (!work(pattern.size(), Work::Formatted))
            return std::nullopt;
        std::optional<QString> out = format();
        if (out && !work(out->size(), Work::Formatted))
            return std::nullopt;
        return out;
    }

    QVariant call(const Node& n) {
        const QString& f = n.name;
        // Arguments are evaluated when a function asks for them, not before the call. IIF thus
        // looks up only the branch it takes, and an argument that was not written reads as null,
        // so IIF without its third argument gives null when the condition is false.
        auto arg = [&](size_t i) { return i < n.args.size() ? eval(*n.args[i]) : QVariant(); };
        auto num = [&](size_t i) { return toNumber(arg(i)); };
        auto text = [&](size_t i) { return toText(arg(i)); };
        // A function of one text whose work is weight a character of it.
        auto ofText = [&](qint64 weight, const std::function<QVariant(const QString&)>& f) -> QVariant {
            const QString t = text(0);
            return work(t.size(), weight) ? f(t) : QVariant();
        };
        if (f == QLatin1String("IIF"))
            return truthy(arg(0)) ? arg(1) : arg(2);
        // FormatFloat and Format: a pattern and a number; an empty value prints empty.
        auto ofNumber =
            [&](const std::function<std::optional<QString>(const QString&, double, qint64*)>& format) -> QVariant {
            // The value comes before the pattern, so a null returns its empty text without
            // evaluating the pattern at all. It must be tested here, as toNumber() would hand the
            // format a number in its place.
            const QVariant v = arg(1);
            if (isNull(v))
                return QString();
            const QString pattern = text(0);
            const double d = toNumber(v);
            qint64 extra = 0;
            const std::optional<QString> t = formatted(pattern, [&] { return format(pattern, d, &extra); });
            // extra is work that the format itself reports beyond the pattern and the result;
            // FORMATFLOAT leaves it at 0. It is charged even when the format gave nothing, because
            // the work was done.
            if (extra > 0 && !m_ctx.work(extra))
                return {};
            return t ? QVariant(*t) : QVariant();
        };
        if (f == QLatin1String("FORMATFLOAT"))
            return ofNumber(
                [](const QString& p, double d, qint64*) -> std::optional<QString> { return value::formatFloat(p, d); });
        if (f == QLatin1String("FORMAT"))
            return ofNumber(value::formatPercent);
        if (f == QLatin1String("FORMATDATETIME")) {
            // The date is settled before the pattern is evaluated: without budget there is no
            // result, and a value that is no date prints empty.
            const std::optional<QDateTime> date = toDateTime(arg(1));
            if (!date)
                return {};
            const QDateTime& t = *date;
            if (!t.isValid())
                return QString();
            const QString pattern = text(0);
            const std::optional<QString> out =
                formatted(pattern, [&]() -> std::optional<QString> { return value::formatDateTime(pattern, t); });
            return out ? QVariant(*out) : QVariant();
        }
        // The texts of dates, written as a date's text is (toText).
        if (f == QLatin1String("DATETOSTR") || f == QLatin1String("TIMETOSTR") || f == QLatin1String("DATETIMETOSTR")) {
            const std::optional<QDateTime> date = toDateTime(arg(0));
            if (!date)
                return {};
            const QDateTime& t = *date;
            if (!t.isValid())
                return QString();
            if (f != QLatin1String("DATETIMETOSTR")) {
                const QString out = toText(f == QLatin1String("DATETOSTR") ? QVariant(t.date()) : QVariant(t.time()));
                // A null text here means that the budget ran out in toText(), and is turned into
                // no result. A value that is no date has already returned its empty text above.
                return out.isNull() ? QVariant() : QVariant(out);
            }
            const QString out = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return work(out.size(), Work::Formatted) ? QVariant(out) : QVariant();
        }
        if (f == QLatin1String("DATE"))
            return m_ctx.now().date();
        if (f == QLatin1String("TIME"))
            return m_ctx.now().time();
        if (f == QLatin1String("NOW"))
            return m_ctx.now();
        if (f == QLatin1String("TRIM"))
            return ofText(Work::Scanned, [](const QString& t) { return t.trimmed(); });
        if (f == QLatin1String("UPPERCASE"))
            return ofText(Work::Converted, value::upperCase);
        if (f == QLatin1String("LOWERCASE"))
            return ofText(Work::Converted, value::lowerCase);
        // Counts UTF-16 units: a common Chinese character is 1, a character beyond the basic plane
        // 2. The result is a double, like the other numbers of an expression. COPY and POS count
        // in the same units.
        if (f == QLatin1String("LENGTH"))
            return double(text(0).size());
        if (f == QLatin1String("COPY")) {
            const QString s = text(0);
            const std::optional<qint64> from = value::toInteger(num(1)), count = value::toInteger(num(2));
            if (!from || !count)
                return {};
            // Positions count from 1 and are held within the text. COPY('abcdef', 2, 3) starts at
            // index 1 and takes 3 characters, bcd; a start of 0 or less means the first character,
            // a start past the end gives an empty text, and a negative count gives none. Raising
            // the start to 1 before subtracting keeps the lowest 64-bit number from overflowing,
            // and bounding the count by what is left keeps start + length inside the text.
            const qsizetype start = qsizetype(qBound<qint64>(0, qMax<qint64>(1, *from) - 1, s.size()));
            const qsizetype length = qsizetype(qBound<qint64>(0, *count, s.size() - start));
            return work(length, Work::Copied) ? QVariant(s.mid(start, length)) : QVariant();
        }
        if (f == QLatin1String("POS")) {
            const QString needle = text(0), haystack = text(1);
            if (!work(needle.size() + haystack.size(), Work::Scanned))
                return {};
            // The text sought is the first argument, the text searched the second. find() gives -1
            // for no match, so the + 1 yields 0 then and a position from 1 otherwise; an empty
            // needle gives 1.
            return double(find(haystack, needle) + 1);
        }
        if (f == QLatin1String("INTTOSTR")) {
            const std::optional<qint64> i = value::toInteger(num(0));
            return i ? QVariant(QString::number(*i)) : QVariant();
        }
        if (f == QLatin1String("FLOATTOSTR") || f == QLatin1String("VARTOSTR") || f == QLatin1String("VALTOSTR"))
            return text(0);
        if (f == QLatin1String("STRTOFLOAT") || f == QLatin1String("STRTOINT")) {
            bool ok = false;
            const double d = toNumber(arg(0), &ok);
            // STRTOINT cuts the fraction toward zero instead of refusing it. A text that is no
            // number gives no result, not 0.
            return ok ? QVariant(f == QLatin1String("STRTOINT") ? std::trunc(d) : d) : QVariant();
        }
        if (f == QLatin1String("ROUND"))
            return roundHalfEven(num(0), 0);
        if (f == QLatin1String("TRUNC") || f == QLatin1String("INT"))
            return std::trunc(num(0));
        if (f == QLatin1String("FRAC"))
            return num(0) - std::trunc(num(0));
        if (f == QLatin1String("ABS"))
            return std::fabs(num(0));
        // One value, or a name in second place, has already become an aggregate in Parser::call,
        // so what arrives here is chiefly the form with two values, such as MAX(<A.x>, 5).
        // Arguments after the second are not looked at.
        if (f == QLatin1String("MIN") || f == QLatin1String("MAX")) {
            const double a = num(0), b = num(1);
            return f == QLatin1String("MIN") ? qMin(a, b) : qMax(a, b);
        }
        return {}; // unknown: nothing is run
    }

    ReportExpression::Context& m_ctx;
};

} // namespace

// Keeps the clock's date and time as they read and only labels them UTC; nothing is converted, so
// 14:30 local stays 14:30. Without a local zone attached, the value has no hours that daylight
// saving skips or repeats.
QDateTime ReportExpression::Context::now() {
    const QDateTime t = Clock::now();
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

// Defaulted here and not inline because Node is defined only in this file, and destroying or
// replacing the tree an expression holds needs the complete type.
ReportExpression::ReportExpression() = default;
ReportExpression::~ReportExpression() = default;
ReportExpression::ReportExpression(ReportExpression&&) noexcept = default;
ReportExpression& ReportExpression::operator=(ReportExpression&&) noexcept = default;

// Replaces whatever the expression held before. A failed parse leaves no tree and an empty list of
// aggregates, so evaluate() then has no result. Keys taken from an earlier parse are dead after
// this call, since the nodes they point to are freed.
bool ReportExpression::parse(const QString& text, qint64* nodeBudget) {
    m_text = text;
    m_aggregates.clear();
    m_error.clear();
    Parser p(text, nodeBudget);
    m_root = p.parseAll();
    if (!m_root) {
        m_error = p.error().isEmpty() ? QStringLiteral("empty expression") : p.error();
        return false;
    }
    collectAggregates(*m_root, m_aggregates);
    return true;
}

QVariant ReportExpression::evaluate(Context& ctx) const {
    // The whole tree is charged in one step before the walk, branches that and, or or IIF may skip
    // included. If the budget refuses it, no field or variable is asked for.
    Evaluation e(ctx);
    return m_root && e.visit(*m_root) ? e.eval(*m_root) : QVariant();
}

// Gives what one aggregate takes from the row the context stands on; adding up is left to the
// caller. key must be one that this expression's current tree listed, because it is cast back to a
// node unchecked. COUNT answers 1 without evaluating anything, so adding its answers gives the
// number of rows. For the others the argument is charged and walked afresh at each call.
QVariant ReportExpression::aggregateArgument(const void* key, Context& ctx) const {
    const Node* n = static_cast<const Node*>(key);
    if (n->name == QLatin1String("COUNT"))
        return 1.0;
    Evaluation e(ctx);
    return !n->args.empty() && e.visit(*n->args[0]) ? e.eval(*n->args[0]) : QVariant();
}

} // namespace report
