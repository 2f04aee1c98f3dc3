/*
 * Runs the same checks over four kinds of variable asset, then a few single cases for loading and
 * failure. A variable has an authored default and a current value: the first read takes the
 * default over as the value, while SetValue and SetDefault change it and notify the listeners,
 * with a write stored before they are told. The typed fixture loads the default before it
 * subscribes its two watchers, so they record just what the test itself causes.
 */
#include "core/BoolVariable.hpp"
#include "core/ColorVariable.hpp"
#include "core/FloatVariable.hpp"
#include "core/IntVariable.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/assets/AssetRegistry.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace {

using namespace Variables;
using nlohmann::json;

// Records what a variable's listeners were told.
template <class T>
struct Watcher {
    // Kept in the order of the calls, repeats included, so a test can check both the count and the
    // sequence.
    std::vector<T> Seen;
    void OnValueChanged(T newValue) { Seen.push_back(newValue); }
};

// Per kind: an authored default (as asset JSON and as value) and another value to write.
struct BoolKind {
    using Type = BoolVariable;
    static json Authored() { return true; }
    static bool Default() { return true; }
    // Must differ from Default(), or a test could not tell a write from a reset.
    static bool Other() { return false; }
};
struct IntKind {
    using Type = IntVariable;
    static json Authored() { return -7; }
    static int32_t Default() { return -7; }
    static int32_t Other() { return 5; }
};
struct FloatKind {
    using Type = FloatVariable;
    // A JSON integer, so the float kind also shows that 3 loads as 3.0f.
    static json Authored() { return 3; }
    static float Default() { return 3.0f; }
    static float Other() { return 0.25f; }
};
struct ColorKind {
    using Type = ColorVariable;
    static json Authored() { return {0.5, 0.25, 1}; }
    // The JSON gives three channels; the fourth is filled in as 1.
    static Engine::Color Default() { return {0.5f, 0.25f, 1.0f, 1.0f}; }
    static Engine::Color Other() { return Engine::Color::Black(); }
};

// A variable made the way the asset database makes one: by kind name, then its authored fields.
template <class Kind>
struct VariableKindTest : testing::Test {
    using Variable = typename Kind::Type;
    using T = decltype(Kind::Default());

    std::unique_ptr<Engine::Asset> Asset = Engine::AssetRegistry::Create(Variable::TYPE_NAME);
    Variable* Var = nullptr;
    Watcher<T> First;
    Watcher<T> Second;

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use Var
        // without a null check.
        ASSERT_NE(Asset, nullptr) << Variable::TYPE_NAME << " is not a registered asset kind";
        Var = dynamic_cast<Variable*>(Asset.get());
        ASSERT_NE(Var, nullptr);
        json fields = {{"_defaultValue", Kind::Authored()}};
        Var->LoadFields(Engine::JsonFields(fields, "variables/test.json", "/fields"));
        Var->ValueChanged.Subscribe(&First, &Watcher<T>::OnValueChanged);
        Var->ValueChanged.Subscribe(&Second, &Watcher<T>::OnValueChanged);
    }
};

using Kinds = testing::Types<BoolKind, IntKind, FloatKind, ColorKind>;
TYPED_TEST_SUITE(VariableKindTest, Kinds);

TYPED_TEST(VariableKindTest, AnUntouchedVariableReadsItsAuthoredDefaultWithoutNotifying) {
    EXPECT_STREQ(this->Var->TypeName(), TypeParam::Type::TYPE_NAME);
    EXPECT_EQ(this->Var->Value(), TypeParam::Default());
    // The second read sees the value that the first one latched, and it must be the same.
    EXPECT_EQ(this->Var->Value(), TypeParam::Default());
    EXPECT_TRUE(this->First.Seen.empty());
    EXPECT_TRUE(this->Second.Seen.empty());
}

TYPED_TEST(VariableKindTest, WritingNotifiesEveryListenerEvenWhenTheValueIsUnchanged) {
    this->Var->SetValue(TypeParam::Other());
    this->Var->SetValue(TypeParam::Other());

    using Seen = decltype(this->First.Seen);
    // Two equal writes give two entries, as no comparison with the old value holds a notification
    // back.
    EXPECT_EQ(this->First.Seen, (Seen{TypeParam::Other(), TypeParam::Other()}));
    EXPECT_EQ(this->Second.Seen, this->First.Seen);
    EXPECT_EQ(this->Var->Value(), TypeParam::Other());
    EXPECT_EQ(this->Var->DefaultValue(), TypeParam::Default());
}

TYPED_TEST(VariableKindTest, SetDefaultRestoresAndNotifiesEvenWhenAlreadyDefault) {
    this->Var->SetDefault(); // already at its default: still notifies
    this->Var->SetValue(TypeParam::Other());
    this->Var->SetDefault();

    using Seen = decltype(this->First.Seen);
    EXPECT_EQ(this->First.Seen, (Seen{TypeParam::Default(), TypeParam::Other(), TypeParam::Default()}));
    EXPECT_EQ(this->Var->Value(), TypeParam::Default());
}

TEST(VariableTest, TheFirstReadLatchesTheDefault) {
    FloatVariable var;
    json three = {{"_defaultValue", 3}};
    var.LoadFields(Engine::JsonFields(three, "variables/timer.json"));
    // This read matters: it fixes the value at 3 before the default becomes 9.
    EXPECT_EQ(var.Value(), 3.0f);

    // A later default no longer reaches the value: the first read made it the variable's own.
    json nine = {{"_defaultValue", 9}};
    var.LoadFields(Engine::JsonFields(nine, "variables/timer.json"));
    EXPECT_EQ(var.Value(), 3.0f);
    EXPECT_EQ(var.DefaultValue(), 9.0f);
}

TEST(VariableTest, AnAbsentDefaultIsTheZeroValue) {
    IntVariable var;
    // A default-made json would be null, not an object, so the empty object is spelled out.
    json empty = json::object();
    var.LoadFields(Engine::JsonFields(empty, "variables/stars.json", "/fields"));
    EXPECT_EQ(var.DefaultValue(), 0);
    EXPECT_EQ(var.Value(), 0);
}

TEST(VariableTest, AMalformedDefaultNamesWhereItIs) {
    FloatVariable var;
    json fields = {{"_defaultValue", "three"}};
    try {
        var.LoadFields(Engine::JsonFields(fields, "variables/timer.json", "/fields"));
        FAIL() << "expected an AssetError";
    } catch (const Engine::AssetError& e) {
        EXPECT_EQ(e.File, "variables/timer.json");
        EXPECT_EQ(e.Pointer, "/fields/_defaultValue");
        EXPECT_EQ(e.Expected, "a number");
    }
}

struct FailingWatcher {
    void OnValueChanged(int32_t) { throw std::runtime_error("watcher failed"); }
};

TEST(VariableTest, AFailingListenerReachesTheWriterAndLaterListenersDoNotRun) {
    IntVariable var;
    FailingWatcher failing;
    Watcher<int32_t> later;
    var.ValueChanged.Subscribe(&failing, &FailingWatcher::OnValueChanged);
    var.ValueChanged.Subscribe(&later, &Watcher<int32_t>::OnValueChanged);

    EXPECT_THROW(var.SetValue(4), std::runtime_error);
    // Listeners run in the order they subscribed, so the exception from the first ends the round
    // before the second is told.
    EXPECT_TRUE(later.Seen.empty());
    EXPECT_EQ(var.Value(), 4); // the write itself happened before the notification
}

} // namespace
