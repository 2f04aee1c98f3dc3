/*
 * Exercises a dependency container that finds objects by type plus an optional identifier and runs
 * the life of the services it creates. Bindings come first; Start then creates, injects and
 * initializes the services, Tick drives them, and Dispose or the destructor ends them. Probe types
 * write each lifecycle call into the shared log Calls, and the tests compare that log with the
 * expected order. Other tests compare addresses to prove that objects are shared, and message
 * texts to prove that errors name the type and identifier at fault.
 */
#include "platform/di/DiContainer.hpp"

#include "platform/di/TestIdentifiers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace DiTest {

/// Stands in for the game's observable float variable.
struct FloatVariable {
    float Value = 0.0f;
};

/// Declares its needs the way components do and keeps what it was given.
struct VolumeConsumer {
    FloatVariable* Music = nullptr;
    void Inject(const Engine::DiContainer& container) {
        // Keeps the address of the resolved object, not a copy, so the consumer sees later changes
        // and the variable must outlive it.
        Music = &container.Resolve<FloatVariable>(VariableInstallId::MusicVolume);
    }
};

struct IScoreBoard {
    virtual ~IScoreBoard() = default;
    virtual int Score() const = 0;
};

struct ILapCounter {
    virtual ~ILapCounter() = default;
    virtual int Laps() const = 0;
};

/// Two bases, so reaching it through the second interface needs a pointer adjustment.
struct RaceService : IScoreBoard, ILapCounter {
    // Counts constructions over the whole program, because the container makes the object itself.
    // The fixture sets it back to zero before each test.
    static inline int Created = 0;
    RaceService() { ++Created; }
    int Score() const override { return 7; }
    int Laps() const override { return 3; }
};

} // namespace DiTest

namespace {

using namespace DiTest;
using Engine::DiContainer;
using Engine::ResolutionError;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// What the probes did, in order, e.g. "B.initialize".
std::vector<std::string> Calls;

// Each letter makes a separate type, so several probes can be bound in one container without
// clashing on the type key. The constructor and destructor log too, which makes creation and
// destruction order visible beside the interface calls.
template <char NAME>
struct Probe : Engine::IInitializable, Engine::ITickable, Engine::IDisposable {
    Probe() { Record("create"); }
    ~Probe() override { Record("destroy"); }
    void Inject(const DiContainer&) { Record("inject"); }
    void Initialize() override { Record("initialize"); }
    void Tick() override { Record("tick"); }
    void Dispose() override { Record("dispose"); }
    static void Record(const char* call) { Calls.push_back(std::string(1, NAME) + "." + call); }
};

/// Resolves, while it is being injected, whatever the test asks for.
struct ResolvingService {
    // Static because the container constructs the service, leaving the test no object to configure
    // beforehand. It must be set before Start, since calling an empty std::function throws.
    static inline std::function<void(const DiContainer&)> OnInject;
    void Inject(const DiContainer& container) { OnInject(container); }
};

class DiContainerTest : public ::testing::Test {
protected:
    // The log and the counter outlive each test, so without this reset the results would depend on
    // which tests ran earlier.
    void SetUp() override {
        Calls.clear();
        RaceService::Created = 0;
    }
};

// Runs the callable and returns the text of the exception it throws. If nothing is thrown the
// marker text comes back, so a substring check fails with a readable reason. Exceptions not
// derived from std::exception pass through.
template <class F>
std::string MessageOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST_F(DiContainerTest, SameTypeBindingsAreToldApartByIdentifier) {
    DiContainer container;
    container.BindValue<std::string>(LinkId::PrivacyPolicy, "https://busbay.example/privacy");
    container.BindValue<std::string>(LinkId::TermsOfUse, "https://busbay.example/terms");

    EXPECT_EQ(container.Resolve<std::string>(LinkId::TermsOfUse), "https://busbay.example/terms");
    EXPECT_EQ(container.Resolve<std::string>(LinkId::PrivacyPolicy), "https://busbay.example/privacy");
}

TEST_F(DiContainerTest, EqualValueOfAnotherIdentifierTypeIsNotServed) {
    DiContainer container;
    FloatVariable terms;
    // Both identifiers have the numeric value 1, as the messages below show. Only the enum type
    // tells them apart, so a key built from the number alone would serve the wrong object.
    container.BindInstance<FloatVariable>(LinkId::TermsOfUse, terms);

    std::string message =
        MessageOf([&] { container.Resolve<FloatVariable>(VariableInstallId::MusicVolume); });
    EXPECT_THAT(
        message,
        HasSubstr("No binding for DiTest::FloatVariable with identifier DiTest::VariableInstallId(1)"));
    // The binding that is there is named, since a wrong identifier is the usual mistake.
    EXPECT_THAT(message, HasSubstr("DiTest::LinkId(1)"));
    EXPECT_THROW(container.Resolve<FloatVariable>(VariableInstallId::MusicVolume), ResolutionError);
    // Resolve throws for a missing binding, whereas TryResolve reports it with a null pointer.
    EXPECT_EQ(container.TryResolve<FloatVariable>(VariableInstallId::MusicVolume), nullptr);
    EXPECT_EQ(&container.Resolve<FloatVariable>(LinkId::TermsOfUse), &terms);
}

TEST_F(DiContainerTest, RequestsWithAndWithoutIdentifierMatchOnlyTheirOwnKind) {
    FloatVariable plain;
    FloatVariable music;
    {
        DiContainer container;
        container.BindInstance(plain);
        // With only the plain binding present, a request with an identifier must fail and not fall
        // back to it. The second container below checks the opposite direction.
        EXPECT_THAT(MessageOf([&] { container.Resolve<FloatVariable>(VariableInstallId::MusicVolume); }),
                    HasSubstr("with identifier DiTest::VariableInstallId(1)"));
        container.BindInstance<FloatVariable>(VariableInstallId::MusicVolume, music);
        EXPECT_EQ(&container.Resolve<FloatVariable>(), &plain);
        EXPECT_EQ(&container.Resolve<FloatVariable>(VariableInstallId::MusicVolume), &music);
    }
    DiContainer container;
    container.BindInstance<FloatVariable>(VariableInstallId::MusicVolume, music);
    EXPECT_THAT(MessageOf([&] { container.Resolve<FloatVariable>(); }),
                HasSubstr("No binding for DiTest::FloatVariable with no identifier"));
    EXPECT_EQ(container.TryResolve<FloatVariable>(), nullptr);
}

TEST_F(DiContainerTest, ConsumersShareTheBoundInstanceItself) {
    DiContainer container;
    FloatVariable music;
    container.BindInstance<FloatVariable>(VariableInstallId::MusicVolume, music);
    VolumeConsumer first;
    VolumeConsumer second;
    container.Inject(first);
    container.Inject(second);

    // Equal addresses show that both consumers got the bound object itself; equal values would
    // also pass with copies.
    EXPECT_EQ(first.Music, &music);
    EXPECT_EQ(second.Music, &music);
    first.Music->Value = 0.25f;
    EXPECT_FLOAT_EQ(music.Value, 0.25f);
}

TEST_F(DiContainerTest, BoundValueIsOwnedCopySharedByConsumers) {
    DiContainer container;
    std::string address = "https://busbay.example/terms";
    container.BindValue<std::string>(LinkId::TermsOfUse, address);
    // Changing the source after binding shows that the container holds its own copy.
    address = "changed after binding";

    std::string& first = container.Resolve<std::string>(LinkId::TermsOfUse);
    EXPECT_EQ(first, "https://busbay.example/terms");
    // The copy is made on binding and not per request, so a second request returns the same
    // address.
    EXPECT_EQ(&container.Resolve<std::string>(LinkId::TermsOfUse), &first);
}

TEST_F(DiContainerTest, ConstInstanceResolvesOnlyAsConst) {
    DiContainer container;
    const FloatVariable fixed{0.5f};
    // The type is deduced as const FloatVariable, and constness is part of what a request must
    // match. Serving the object as non-const would let a consumer write to a const variable.
    container.BindInstance(fixed);
    EXPECT_EQ(&container.Resolve<const FloatVariable>(), &fixed);
    EXPECT_THROW(container.Resolve<FloatVariable>(), std::logic_error);
}

TEST_F(DiContainerTest, BindingAKeyTwiceThrowsNamingTypeAndIdentifier) {
    // First prepares the container and Second is the call that must be refused, with Expected as
    // part of its message.
    struct Case {
        const char* Name;
        std::function<void(DiContainer&)> First;
        std::function<void(DiContainer&)> Second;
        const char* Expected;
    };
    // These are static so that the lambdas in the table can use them without a capture.
    static FloatVariable shared;
    static RaceService race;
    const Case cases[] = {
        {"value with identifier", [](DiContainer& c) { c.BindValue<std::string>(LinkId::TermsOfUse, "a"); },
         [](DiContainer& c) { c.BindValue<std::string>(LinkId::TermsOfUse, "b"); },
         "with identifier DiTest::LinkId(1) is already bound"},
        {"instance without identifier", [](DiContainer& c) { c.BindInstance(shared); },
         [](DiContainer& c) { c.BindInstance(shared); },
         "DiTest::FloatVariable with no identifier is already bound"},
        {"service over a bound interface", [](DiContainer& c) { c.BindInstance<ILapCounter>(race); },
         [](DiContainer& c) { c.BindService<RaceService, IScoreBoard, ILapCounter>(); },
         "DiTest::ILapCounter with no identifier is already bound"},
        {"interface listed twice", [](DiContainer&) {},
         [](DiContainer& c) { c.BindService<RaceService, IScoreBoard, IScoreBoard>(); },
         "lists DiTest::IScoreBoard twice"},
    };
    // Each case gets a fresh container. Second runs twice, once for the message and once for the
    // exception type, so a refused binding must be refused again when repeated.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DiContainer container;
        c.First(container);
        EXPECT_THAT(MessageOf([&] { c.Second(container); }), HasSubstr(c.Expected));
        EXPECT_THROW(c.Second(container), std::logic_error);
    }
}

TEST_F(DiContainerTest, RefusedServiceLeavesNoBindingBehind) {
    DiContainer container;
    RaceService race;
    container.BindInstance<ILapCounter>(race);
    // The clash is on the last listed interface, so the class and IScoreBoard must not stay
    // registered when the call fails. The extra parentheses keep the commas of the template
    // arguments from splitting the macro's arguments.
    EXPECT_THROW((container.BindService<RaceService, IScoreBoard, ILapCounter>()), std::logic_error);
    // Null is a stronger result here than it looks: before Start, TryResolve throws for a service
    // that is bound, so null means that no entry exists at all.
    EXPECT_EQ(container.TryResolve<IScoreBoard>(), nullptr);
    EXPECT_EQ(container.TryResolve<RaceService>(), nullptr);
}

TEST_F(DiContainerTest, ServicesAreCreatedAtStartInBindingOrderAndInjectedBeforeAnyInitialize) {
    DiContainer container;
    container.BindService<Probe<'A'>>();
    container.BindService<Probe<'B'>>();
    container.BindService<Probe<'C'>>();
    container.BindService<Probe<'D'>>();
    EXPECT_TRUE(Calls.empty()) << "created on binding";

    container.Start();
    // Create and inject alternate, so each service is injected before the next one is constructed.
    // Initialize begins after the last injection, which lets it rely on every service being
    // present and injected.
    EXPECT_THAT(Calls, ElementsAre("A.create", "A.inject", "B.create", "B.inject", "C.create", "C.inject",
                                   "D.create", "D.inject", "A.initialize", "B.initialize", "C.initialize",
                                   "D.initialize"));
    EXPECT_TRUE(container.IsStarted());
}

TEST_F(DiContainerTest, ServiceIsOneObjectUnderItsClassAndEachInterface) {
    DiContainer container;
    container.BindService<RaceService, IScoreBoard, ILapCounter>();
    container.Start();

    RaceService& race = container.Resolve<RaceService>();
    EXPECT_EQ(&container.Resolve<IScoreBoard>(), static_cast<IScoreBoard*>(&race));
    // The cast gives the address of the ILapCounter part inside the object, which may differ from
    // the object's own address. The container has to hand out that converted pointer, otherwise a
    // virtual call would go through the wrong table. Laps returning 3 and not Score's 7 confirms
    // the call lands correctly.
    EXPECT_EQ(&container.Resolve<ILapCounter>(), static_cast<ILapCounter*>(&race));
    EXPECT_EQ(container.Resolve<ILapCounter>().Laps(), 3);
    EXPECT_EQ(RaceService::Created, 1);
}

TEST_F(DiContainerTest, ServiceBeforeStartIsRefusedWhileInstancesAreAlreadyServed) {
    DiContainer container;
    FloatVariable music;
    container.BindInstance<FloatVariable>(VariableInstallId::MusicVolume, music);
    container.BindService<RaceService, IScoreBoard>();

    EXPECT_EQ(&container.Resolve<FloatVariable>(VariableInstallId::MusicVolume), &music);
    EXPECT_THAT(MessageOf([&] { container.Resolve<IScoreBoard>(); }), HasSubstr("has not started"));
    EXPECT_THROW(container.Resolve<IScoreBoard>(), ResolutionError);
    // A service that is bound but not yet created is an error even for TryResolve; null is kept
    // for keys without a binding. Neither request may create the service early, which the counter
    // confirms.
    EXPECT_THROW(container.TryResolve<RaceService>(), ResolutionError);
    EXPECT_EQ(RaceService::Created, 0);
}

TEST_F(DiContainerTest, ServiceSeesEarlierServicesWhileInjectedButNotLaterOnes) {
    DiContainer container;
    container.BindService<Probe<'A'>>();
    container.BindService<ResolvingService>();
    container.BindService<RaceService, IScoreBoard>();
    Probe<'A'>* earlier = nullptr;
    std::string later;
    // This runs inside Start, while the middle one of three services is being injected. The first
    // already exists and can be resolved; the third has no object yet.
    ResolvingService::OnInject = [&](const DiContainer& c) {
        earlier = &c.Resolve<Probe<'A'>>();
        // MessageOf catches the error here, so it doesn't escape from Inject and interrupt Start.
        later = MessageOf([&] { c.Resolve<IScoreBoard>(); });
    };

    container.Start();
    EXPECT_EQ(earlier, &container.Resolve<Probe<'A'>>());
    // The wording differs from the "has not started" message, so an error during Start points to
    // the binding order as the cause.
    EXPECT_THAT(later, HasSubstr("not created yet"));
}

TEST_F(DiContainerTest, TickReachesEveryTickableServiceInBindingOrderEachCall) {
    DiContainer container;
    container.BindService<Probe<'A'>>();
    // Has no Tick, and sits between the probes to show that such a service is skipped without
    // disturbing the order of the others.
    container.BindService<RaceService>();
    container.BindService<Probe<'B'>>();
    container.Tick(); // before Start there is nothing to tick
    container.Start();
    // Drops the entries from creation to initialization, so that the comparison sees ticks alone.
    Calls.clear();

    container.Tick();
    container.Tick();
    EXPECT_THAT(Calls, ElementsAre("A.tick", "B.tick", "A.tick", "B.tick"));

    container.Dispose();
    Calls.clear();
    container.Tick();
    EXPECT_TRUE(Calls.empty()) << "ticked after Dispose";
}

TEST_F(DiContainerTest, DisposeRunsOnceInBindingOrderThenServicesAreDestroyedNewestFirst) {
    {
        DiContainer container;
        container.BindService<Probe<'A'>>();
        container.BindService<Probe<'B'>>();
        container.BindService<Probe<'C'>>();
        container.Start();
        Calls.clear();
        container.Dispose();
        // The second call must do nothing, so the log still holds one dispose per probe.
        container.Dispose();
        EXPECT_THAT(Calls, ElementsAre("A.dispose", "B.dispose", "C.dispose"));
        // Cleared before the container goes out of scope, so what remains is the destructor's
        // work. No dispose entry may show up there, since the services were already disposed.
        Calls.clear();
    }
    // Destruction runs against binding order, so a service that holds a reference to an earlier
    // one can still use it in its destructor.
    EXPECT_THAT(Calls, ElementsAre("C.destroy", "B.destroy", "A.destroy"));
}

TEST_F(DiContainerTest, DestructorDisposesWhenDisposeWasNotCalled) {
    {
        DiContainer container;
        container.BindService<Probe<'A'>>();
        container.BindService<Probe<'B'>>();
        container.Start();
        Calls.clear();
    }
    // All services are disposed, in binding order, before the first is destroyed. Dispose can
    // therefore still reach the other services.
    EXPECT_THAT(Calls, ElementsAre("A.dispose", "B.dispose", "B.destroy", "A.destroy"));
}

TEST_F(DiContainerTest, LifecycleMisuseIsRefused) {
    DiContainer container;
    // Starting an empty container is allowed; it is the second Start that must be refused.
    container.Start();
    EXPECT_THROW(container.Start(), std::logic_error);
    // A service bound this late would miss the creation, injection and initialization done by
    // Start, so the call is refused with the class named.
    EXPECT_THAT(MessageOf([&] { container.BindService<RaceService>(); }),
                HasSubstr("DiTest::RaceService is bound after the container has started"));
}

TEST_F(DiContainerTest, InstallRunsTheInstallerAgainstThisContainer) {
    struct LinksInstaller : Engine::IInstaller {
        void InstallBindings(DiContainer& container) override {
            container.BindValue<std::string>(LinkId::TermsOfUse, "https://busbay.example/terms");
        }
    } installer;
    DiContainer container;
    // The installer binds into the container it is given, so the link must be resolvable from this
    // same object afterwards. A bound value needs no Start.
    container.Install(installer);
    EXPECT_EQ(container.Resolve<std::string>(LinkId::TermsOfUse), "https://busbay.example/terms");
}

} // namespace
