/*
 * Builds a small tree of objects, each with a probe, and checks how hierarchy order and activity
 * shape component searches, sibling moves and lookups by path. Labels turns the order in which
 * GetComponentsInChildren visits the tree into a list of names to compare.
 */
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"

#include "platform/engine/EngineFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineTest {
namespace {

using ::testing::ElementsAre;

class GameObjectTest : public EngineFixture {
protected:
    /// Root ─┬─ A ─── A1
    ///       ├─ B ─┬─ B1
    ///       │     └─ B2
    ///       └─ C
    void SetUp() override {
        // The root's children are made in the order A, B, C, and that is their sibling order until
        // a test moves them.
        root = &Make("Root");
        a = &Make("A", root);
        a1 = &Make("A1", a);
        b = &Make("B", root);
        b1 = &Make("B1", b);
        b2 = &Make("B2", b);
        c = &Make("C", root);
        for (auto* o : {root, a, a1, b, b1, b2, c}) {
            AddProbe(*o);
        }
        // A second probe on the root: an object's own components come in their order.
        AddProbe(*root, 0, "Root2");
        Take();
    }

    std::vector<std::string> Labels(bool includeInactive = false) const {
        std::vector<std::string> out;
        for (Probe* p : root->GetComponentsInChildren<Probe>(includeInactive)) {
            out.push_back(p->Label());
        }
        return out;
    }

    Engine::GameObject* root = nullptr;
    Engine::GameObject* a = nullptr;
    Engine::GameObject* a1 = nullptr;
    Engine::GameObject* b = nullptr;
    Engine::GameObject* b1 = nullptr;
    Engine::GameObject* b2 = nullptr;
    Engine::GameObject* c = nullptr;
};

TEST_F(GameObjectTest, ComponentsInChildrenComeOwnFirstThenEachChildsSubtreeDepthFirst) {
    EXPECT_THAT(Labels(), ElementsAre("Root", "Root2", "A", "A1", "B", "B1", "B2", "C"));
}

TEST_F(GameObjectTest, ComponentsInChildrenSkipInactiveSubtreesUnlessAsked) {
    // B1 and B2 stay active themselves but drop out with their parent, while A1 is left out for
    // its own flag.
    b->SetActive(false);
    a1->SetActive(false);
    EXPECT_THAT(Labels(), ElementsAre("Root", "Root2", "A", "C"));
    EXPECT_THAT(Labels(true), ElementsAre("Root", "Root2", "A", "A1", "B", "B1", "B2", "C"));
}

TEST_F(GameObjectTest, SetSiblingIndexReordersChildrenAndTheSearchOrder) {
    // The root's children go from A, B, C to C, A, B and, after the last move, to C, B, A. The
    // move of b2 swaps just B's own children.
    c->GetTransform().SetSiblingIndex(0);
    b2->GetTransform().SetAsFirstSibling();
    a->GetTransform().SetAsLastSibling();
    EXPECT_EQ(c->GetTransform().GetSiblingIndex(), 0);
    EXPECT_EQ(a->GetTransform().GetSiblingIndex(), 2);
    EXPECT_THAT(Labels(), ElementsAre("Root", "Root2", "C", "B", "B2", "B1", "A", "A1"));

    // Out-of-range indices clamp to the ends.
    c->GetTransform().SetSiblingIndex(99);
    EXPECT_EQ(c->GetTransform().GetSiblingIndex(), 2);
}

TEST_F(GameObjectTest, PathAndFindUseSlashSeparatedNames) {
    EXPECT_EQ(b2->Path(), "Root/B/B2");
    EXPECT_EQ(world.ActiveScene().Find("Root/B/B2"), b2);
    // A transform searches from its own children, so the path leaves out Root; the scene's search
    // starts with the root's name.
    EXPECT_EQ(root->GetTransform().Find("A/A1"), &a1->GetTransform());
    EXPECT_EQ(world.ActiveScene().Find("Root/B/Nope"), nullptr);
}

} // namespace
} // namespace EngineTest
