#include "core/RightsTree.h"

namespace {

// The action names of the table in position order.
struct Named {
    int position;
    const char* name;
};
constexpr Named kTable[] = {
#define QIMBARRO_RIGHT_NAME(constant, position, name) {position, name},
    QIMBARRO_RIGHTS_TREE(QIMBARRO_RIGHT_NAME)
#undef QIMBARRO_RIGHT_NAME
};

// Every position once, in order: the table's row k is position k + 1.
constexpr bool inOrder() {
    int expected = 1;
    for (const Named& n : kTable)
        if (n.position != expected++)
            return false;
    return expected == RightsTree::kPositions + 1;
}
static_assert(inOrder(), "the rights table holds positions 1 to 100, each once, in order");

} // namespace

namespace RightsTree {

const std::vector<Group>& groups() {
    static const std::vector<Group> g = {
        {"进货管理", 1, 20}, {"销售管理", 21, 50}, {"库存管理", 51, 70}, {"财务管理", 71, 90}, {"系统设置", 91, 100}};
    return g;
}

QString name(int position) {
    if (position < 1 || position > kPositions)
        return {};
    return QString::fromUtf8(kTable[position - 1].name);
}

QString caption(int position) {
    return QString::number(position) + QStringLiteral("--") + name(position);
}

QString noRights() {
    return QString(kPositions, QLatin1Char('0'));
}

} // namespace RightsTree
