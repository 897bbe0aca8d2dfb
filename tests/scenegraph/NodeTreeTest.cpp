// The node tree: ordering by local Z and arrival, lookup by tag, name and
// name pattern, adding and detaching children, and refused additions.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "SceneGraphTestSupport.h"

namespace fw::test {
namespace {

// Checks how a parent orders, finds, adds and removes its children, and which callbacks the
// children receive. Most tests name their nodes through a probe's id, collect those ids or the
// callback log, and compare the whole list, so order counts as well as content. The id is separate
// from the node's name, which lets several nodes share a name. ids() and EnumerateTest::run() cast
// without a check, so every node they are given must be a Probe.
std::vector<std::string> ids(const Vector<Node*>& nodes)
{
    std::vector<std::string> out;
    for (Node* n : nodes) {
        out.push_back(static_cast<Probe*>(n)->id());
    }
    return out;
}

using Ids = std::vector<std::string>;

class NodeTreeTest : public SceneGraphTest {};

TEST_F(NodeTreeTest, ChildrenSortByLocalZThenArrival)
{
    Node* parent = Node::create();
    Probe* a = Probe::create("a");
    Probe* b = Probe::create("b");
    Probe* c = Probe::create("c");
    parent->addChild(a, 0);
    // Added second but with the lowest Z, so b sorts first; a and c share Z 0 and keep their order
    // of arrival.
    parent->addChild(b, -1);
    parent->addChild(c, 0);
    parent->sortAllChildren();
    EXPECT_EQ(ids(parent->getChildren()), (Ids{"b", "a", "c"}));

    // Arrivals come from one counter, one step per addition.
    EXPECT_EQ(b->arrival(), a->arrival() + 1);
    EXPECT_EQ(c->arrival(), b->arrival() + 1);
    // The sort key is one 64-bit number, with Z in the upper half and the arrival in the lower, so
    // a plain comparison sorts by Z first. For b it is -4294967296 plus its arrival, which is
    // still below every key with Z 0.
    EXPECT_EQ(b->getLocalZOrderAndArrival(), (int64_t{-1} * (int64_t{1} << 32)) + b->arrival());
    EXPECT_EQ(a->getLocalZOrderAndArrival(), static_cast<int64_t>(a->arrival()));

    // Re-ordering with the same Z still gives a fresh arrival: a goes last.
    parent->reorderChild(a, 0);
    parent->sortAllChildren();
    EXPECT_EQ(ids(parent->getChildren()), (Ids{"b", "c", "a"}));
    EXPECT_GT(a->arrival(), c->arrival());
}

TEST_F(NodeTreeTest, SetLocalZOrderReordersThroughTheParentOnlyOnChange)
{
    Node* parent = Node::create();
    Probe* a = Probe::create("a");
    Probe* b = Probe::create("b");
    parent->addChild(a, 3);
    parent->addChild(b, 3);
    parent->sortAllChildren();
    // The whole key is saved and not just Z, so that a new arrival number would show up too.
    const int64_t before = a->getLocalZOrderAndArrival();

    a->setLocalZOrder(3);
    EXPECT_EQ(a->getLocalZOrderAndArrival(), before) << "same value: not even a new arrival";
    EXPECT_FALSE(static_cast<Probe*>(a)->reorderDirty());

    // Both nodes had Z 3 and b arrived later, so b can come first only through its new Z.
    b->setLocalZOrder(-2);
    EXPECT_EQ(b->getLocalZOrder(), -2);
    parent->sortAllChildren();
    EXPECT_EQ(ids(parent->getChildren()), (Ids{"b", "a"}));

    // A node without a parent only stores the order.
    Probe* lone = Probe::create("lone");
    lone->setLocalZOrder(7);
    // Shifting the arrival out of the lower half leaves Z.
    EXPECT_EQ(lone->getLocalZOrderAndArrival() >> 32, 7);
}

TEST_F(NodeTreeTest, LookupByTagAndName)
{
    Node* parent = Node::create();
    Probe* slash = Probe::create("slash");
    Probe* upper = Probe::create("upper");
    Probe* byTag = Probe::create("byTag");
    byTag->setName("kept");
    parent->addChild(slash, 0, std::string("a/b"));
    parent->addChild(upper, 0, std::string("A"));
    parent->addChild(byTag, 0, 42);

    // Neither "a/b" nor "A" may match: the lookup compares the full name, with case, and a slash
    // has no meaning in it.
    EXPECT_EQ(parent->getChildByName("a"), nullptr);
    EXPECT_EQ(parent->getChildByName("a/b"), slash);
    EXPECT_EQ(parent->getChildByName("A"), upper);
    EXPECT_EQ(parent->getChildByTag(42), byTag);
    EXPECT_EQ(byTag->getName(), "kept") << "adding by tag leaves the name";
    // -1 is the tag of a node that was never given one. Both children added by name have it, and
    // the lookup returns the first of them.
    EXPECT_EQ(parent->getChildByTag(-1), slash) << "adding by name leaves the tag unset";
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
}

TEST_F(NodeTreeTest, EmptyNameFindsOnlyNamesThatWereSet)
{
    // Where the empty string hashes to 0, a name set to empty cannot be told from one never set,
    // so the test has nothing to check there.
    if (std::hash<std::string>()("") == 0) {
        GTEST_SKIP() << "the string hash of the empty name is 0 here";
    }
    Node* parent = Node::create();
    Probe* neverNamed = Probe::create("never");
    parent->addChild(neverNamed, 0, 1);
    EXPECT_EQ(parent->getChildByName(""), nullptr);

    Probe* named = Probe::create("named");
    // Passing an empty string still counts as naming the child, unlike the addition by tag above.
    parent->addChild(named, 0, std::string());
    EXPECT_EQ(parent->getChildByName(""), named);
}

TEST_F(NodeTreeTest, DescriptionOfANewNode)
{
    EXPECT_EQ(Node::create()->getDescription(), "<Node | Tag = -1");
    Node* n = Node::create();
    n->setTag(12);
    EXPECT_EQ(n->getDescription(), "<Node | Tag = 12");
}

// root
//   abc         (abc)
//     def       (abc.def)
//     abc       (abc.abc)
//   x1          (x1)
//     abc       (x1.abc)
//   item1, item42, item
//   a-b         (a-b)
//     abc       (a-b.abc)
//   ""          (empty)
class EnumerateTest : public NodeTreeTest {
protected:
    // The base fixture is set up first, before any node is created. Ids spell the path to a node
    // while the name "abc" occurs four times, so a result shows which of the four was found.
    void SetUp() override
    {
        NodeTreeTest::SetUp();
        root = Node::create();
        Node* abc = add(root, "abc", "abc");
        add(abc, "abc.def", "def");
        add(abc, "abc.abc", "abc");
        Node* x1 = add(root, "x1", "x1");
        add(x1, "x1.abc", "abc");
        add(root, "item1", "item1");
        add(root, "item42", "item42");
        add(root, "item", "item");
        Node* dash = add(root, "a-b", "a-b");
        add(dash, "a-b.abc", "abc");
        add(root, "empty", "");
    }
    // The name is given by addChild and the id by the probe, and the new node is returned so that
    // children can be hung below it.
    Node* add(Node* parent, const std::string& id, const std::string& name)
    {
        Probe* p = Probe::create(id);
        parent->addChild(p, 0, name);
        return p;
    }
    // Returns the ids in the order the callback saw them. The callback asks to stop once stopAfter
    // nodes are seen; the default of -1 never equals a count, so the search runs to its end.
    Ids run(const std::string& pattern, int stopAfter = -1)
    {
        Ids seen;
        root->enumerateChildren(pattern, [&](Node* n) {
            seen.push_back(static_cast<Probe*>(n)->id());
            return static_cast<int>(seen.size()) == stopAfter;
        });
        return seen;
    }
    Node* root = nullptr;
};

TEST_F(EnumerateTest, PatternTable)
{
    struct Case {
        const char* pattern;
        Ids expected;
    };
    // Patterns must match a whole name: "ite" finds nothing, and "item[0-9]+" skips "item", which
    // has no digit. The "//abc" row fixes the order of a recursive search: a node comes before its
    // descendants, and a subtree is finished before the next sibling. "abc/.." finds nodes named
    // abc one level down, below abc and x1 but not below a-b, whose name has a hyphen.
    const Case cases[] = {
        {"abc", {"abc"}},
        {"abc/def", {"abc.def"}},
        {"//abc", {"abc", "abc.abc", "x1.abc", "a-b.abc"}},
        {"abc/..", {"abc.abc", "x1.abc"}},
        {"item[0-9]+", {"item1", "item42"}},
        {"ite", {}},
        {"//", {}},               // shorter than 3: never recursive, so not the empty name
        {"/abc", {}},             // a single leading slash stays part of the path
        {"abc/.ef", {"abc.def"}}, // slash, dot, other character: kept as it is
        {"item[", {}},            // not a regular expression
        {"abc/(", {}},            // nor is a deeper component
        {"(a|b", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.pattern), c.expected) << "pattern " << c.pattern;
    }
}

TEST_F(EnumerateTest, InvalidPatternIsLoggedAndMatchesNothing)
{
    // Must exist before the search runs in order to catch its message.
    LogCapture capture;
    // The range is reversed and so not a valid expression. The error has to be handled inside
    // enumerateChildren and must not reach the caller.
    EXPECT_NO_THROW(EXPECT_TRUE(run("[z-a]").empty()));
    // An assertion and not an expectation, since back() on an empty list is undefined.
    ASSERT_FALSE(LogCapture::lines().empty());
    EXPECT_NE(LogCapture::lines().back().find("[z-a]"), std::string::npos);
}

TEST_F(EnumerateTest, CallbackReturningTrueStopsAtOnce)
{
    EXPECT_EQ(run("//abc", 1), (Ids{"abc"}));
    // The second hit lies inside the first, so the stop must also end the search from within a
    // subtree.
    EXPECT_EQ(run("//abc", 2), (Ids{"abc", "abc.abc"}));
    EXPECT_EQ(run("item[0-9]+", 1), (Ids{"item1"}));
}

TEST_F(EnumerateTest, CallbackMayRemoveWhatItFinds)
{
    Ids seen = {};
    root->enumerateChildren("//abc", [&](Node* n) {
        seen.push_back(static_cast<Probe*>(n)->id());
        // Changes the child list while it is being searched. Detaching abc takes abc.abc with it,
        // so three of the four nodes in the pattern table remain to be seen; x1.abc and a-b.abc
        // must not be skipped because the list shrank.
        n->removeFromParent();
        return false;
    });
    EXPECT_EQ(seen, (Ids{"abc", "x1.abc", "a-b.abc"})) << "the removed subtree is not searched";
    EXPECT_EQ(root->getChildByName("abc"), nullptr);
}

TEST_F(NodeTreeTest, GetSceneIsTheRootSceneOfAParentedNode)
{
    Scene* scene = Scene::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    scene->addChild(mid);
    mid->addChild(leaf);
    EXPECT_EQ(leaf->getScene(), scene);
    EXPECT_EQ(mid->getScene(), scene);
    EXPECT_EQ(scene->getScene(), nullptr) << "a scene is not in a scene";

    Node* plainRoot = Node::create();
    Node* other = Node::create();
    plainRoot->addChild(other);
    // The topmost node counts only if it is a Scene; a plain root gives null, as does a node
    // without a parent.
    EXPECT_EQ(other->getScene(), nullptr);
    EXPECT_EQ(Node::create()->getScene(), nullptr);
}

TEST_F(NodeTreeTest, DetachingFollowsTheParentsRunningState)
{
    struct Case {
        bool running;
        bool cleanup;
        Ids expected;
    };
    // The two switches are independent: a running parent adds the two exit callbacks, and the
    // cleanup argument adds cleanup, which comes last.
    const Case cases[] = {
        {true, true, {"c:exitTransitionDidStart", "c:exit", "c:cleanup"}},
        {true, false, {"c:exitTransitionDidStart", "c:exit"}},
        {false, true, {"c:cleanup"}},
        {false, false, {}},
    };
    for (const Case& k : cases) {
        Log log;
        Node* parent = Node::create();
        Probe* child = Probe::create("c", &log);
        // Taken before the addition as a baseline, so the check does not depend on how many
        // references a new probe starts with.
        const unsigned int unparented = child->getReferenceCount();
        parent->addChild(child);
        if (k.running) {
            parent->onEnter();
        }
        // Drops the callbacks from entering, so only those from the removal are compared.
        log.clear();
        parent->removeChild(child, k.cleanup);
        EXPECT_EQ(log, k.expected) << "running " << k.running << " cleanup " << k.cleanup;
        EXPECT_EQ(child->getParent(), nullptr);
        EXPECT_EQ(parent->getChildrenCount(), 0);
        EXPECT_EQ(child->getReferenceCount(), unparented) << "the parent's reference is gone";
        if (k.running) {
            // Balances the onEnter() above, so the parent is not left running.
            parent->onExit();
        }
    }
}

TEST_F(NodeTreeTest, RemoveAllChildrenRunsTheStepsPerChildThenReleasesEach)
{
    Log log;
    Node* parent = Node::create();
    Probe* first = Probe::create("1", &log);
    Probe* second = Probe::create("2", &log);
    const unsigned int unparented = first->getReferenceCount();
    parent->addChild(first);
    parent->addChild(second);
    parent->onEnter();
    log.clear();

    parent->removeAllChildrenWithCleanup(true);
    // One child goes through all its steps before the next begins; the steps are not run phase by
    // phase across the children.
    EXPECT_EQ(log, (Ids{"1:exitTransitionDidStart", "1:exit", "1:cleanup", "2:exitTransitionDidStart", "2:exit",
                        "2:cleanup"}));
    EXPECT_EQ(parent->getChildrenCount(), 0);
    for (Probe* p : {first, second}) {
        EXPECT_EQ(p->getParent(), nullptr);
        // A count below the baseline would mean a second release, a count above it a reference
        // that was kept.
        EXPECT_EQ(p->getReferenceCount(), unparented) << "released exactly once";
    }
    parent->onExit();
}

TEST_F(NodeTreeTest, RemovingByTagNameOrUnknownChild)
{
    Node* parent = Node::create();
    Probe* tagged = Probe::create("t");
    Probe* named = Probe::create("n");
    parent->addChild(tagged, 0, 5);
    parent->addChild(named, 0, std::string("n"));

    // None of these four calls names a child of the parent: a node without a parent, null, an
    // unknown tag and an unknown name. Each must leave the list as it is.
    parent->removeChild(Node::create());
    parent->removeChild(nullptr);
    parent->removeChildByTag(99);
    parent->removeChildByName("nope");
    EXPECT_EQ(parent->getChildrenCount(), 2);

    parent->removeChildByTag(5);
    EXPECT_EQ(ids(parent->getChildren()), (Ids{"n"}));
    parent->removeChildByName("n");
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

// Removal finds a child by its order key where the list is sorted and by a
// scan where it is not; either way the others keep their places.
TEST_F(NodeTreeTest, RemovingChildrenKeepsTheOthersInTheirOrder)
{
    // Each row removes children in the given order and lists who is left. In "by local Z" the sort
    // gives b, d, a, c, so taking out c and b leaves d, a. In "not sorted yet" the children still
    // stand as they were added, and a, c remain.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, int>> children; // id, local Z
        bool sorted;
        const char* reordered; // given Z 5 after the sort, or null
        Ids removed;
        Ids left;
    } cases[] = {
        {"first to last", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, true, nullptr, {"a", "b"}, {"c", "d"}},
        {"last to first", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, true, nullptr, {"d", "c"}, {"a", "b"}},
        {"in the middle",
         {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}},
         true,
         nullptr,
         {"c"},
         {"a", "b", "d", "e"}},
        {"middle outward",
         {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 0}, {"g", 0}},
         true,
         nullptr,
         {"d", "e", "c", "f"},
         {"a", "b", "g"}},
        {"middle outward, then the ends",
         {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 0}, {"g", 0}},
         true,
         nullptr,
         {"d", "c", "e", "a", "g"},
         {"b", "f"}},
        {"by local Z", {{"a", 3}, {"b", -2}, {"c", 3}, {"d", 0}}, true, nullptr, {"c", "b"}, {"d", "a"}},
        {"not sorted yet", {{"a", 3}, {"b", -2}, {"c", 3}, {"d", 0}}, false, nullptr, {"b", "d"}, {"a", "c"}},
        {"moved after the sort", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, true, "b", {"b", "c"}, {"a", "d"}},
        {"a neighbour moved", {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}}, true, "b", {"c", "a"}, {"b", "d"}},
    };
    for (const auto& c : cases) {
        Node* parent = Node::create();
        std::map<std::string, Probe*> byId;
        for (const auto& child : c.children) {
            byId[child.first] = Probe::create(child.first);
            parent->addChild(byId[child.first], child.second);
        }
        if (c.sorted) {
            parent->sortAllChildren();
        }
        if (c.reordered) {
            // The list is not sorted again, so b keeps its place while its key says it belongs
            // last. Removal must find b itself, and also c and a next to it, although the keys are
            // out of order.
            parent->reorderChild(byId[c.reordered], 5);
        }
        // The list shrinks with each removal, so later searches start from changed positions; the
        // rows that work outward from the middle and then at the ends rely on this.
        for (const std::string& id : c.removed) {
            parent->removeChild(byId[id]);
            EXPECT_EQ(byId[id]->getParent(), nullptr) << c.what << ": " << id;
        }
        EXPECT_EQ(ids(parent->getChildren()), c.left) << c.what;
    }
}

TEST_F(NodeTreeTest, AddingToARunningParentEntersTheChild)
{
    Log log;
    Node* parent = Node::create();
    // The parent is running before anything is added, so addChild itself has to enter the child.
    parent->onEnter();
    parent->addChild(Probe::create("a", &log));
    EXPECT_EQ(log, (Ids{"a:enter"}));

    // From here on the parent's transition is over, and a new child must catch up on both
    // callbacks, in this order.
    parent->onEnterTransitionDidFinish();
    // Removes what a may have logged, leaving only b's callbacks to compare.
    log.clear();
    Probe* b = Probe::create("b", &log);
    parent->addChild(b);
    EXPECT_EQ(log, (Ids{"b:enter", "b:enterTransitionDidFinish"}));
    EXPECT_TRUE(b->isRunning());
    parent->onExit();
}

TEST_F(NodeTreeTest, BadAdditionsAreRefusedWithALog)
{
    Node* parent = Node::create();
    Node* other = Node::create();
    Node* owned = Node::create();
    other->addChild(owned);
    Node* grandchild = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);

    struct Case {
        const char* what;
        Node* target;
        Node* child;
    };
    // The last row would put parent below its own grandchild and so close a cycle in the tree; the
    // second would give owned two parents.
    const Case cases[] = {
        {"null", parent, nullptr},
        {"has a parent", parent, owned},
        {"itself", parent, parent},
        {"an ancestor", grandchild, parent},
    };
    using Add = std::function<void(Node*, Node*)>;
    // Every case goes through all four ways to call addChild, so a check present in only some of
    // them would be found.
    const Add forms[] = {
        [](Node* t, Node* c) { t->addChild(c); },
        [](Node* t, Node* c) { t->addChild(c, 1); },
        [](Node* t, Node* c) { t->addChild(c, 1, 3); },
        [](Node* t, Node* c) { t->addChild(c, 1, std::string("x")); },
    };
    for (const Case& k : cases) {
        for (const Add& add : forms) {
            // A new capture per attempt, so that exactly one line belongs to each refusal.
            LogCapture capture;
            const ptrdiff_t before = k.target->getChildrenCount();
            add(k.target, k.child);
            EXPECT_EQ(k.target->getChildrenCount(), before) << k.what;
            EXPECT_EQ(LogCapture::lines().size(), 1u) << k.what;
        }
    }
    EXPECT_EQ(owned->getParent(), other);
    EXPECT_EQ(other->getChildrenCount(), 1);
    EXPECT_EQ(parent->getParent(), nullptr);
    // One of the forms passes tag 3. The tag is still unset, so the refusal comes before anything
    // is written to the child.
    EXPECT_EQ(owned->getTag(), -1) << "a refused child is not changed";
}

} // namespace
} // namespace fw::test
