#pragma once
// The 100 positions of the rights string in their five groups, as the rights
// window's check tree shows them ("1--进货单录入").
#include <QString>
#include <vector>

namespace RightsTree {

inline constexpr int kPositions = 100;

struct Group {
    const char* caption;
    int first, last; // positions, 1-based, inclusive
};

const std::vector<Group>& groups();
// The action name of a position; empty for the positions without one.
QString name(int position);
// The leaf caption: the position, "--" and the name.
QString caption(int position);
// A rights string of 100 "0": a new staff member's, refusing everything.
QString noRights();

} // namespace RightsTree
