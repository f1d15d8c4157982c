#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "scene/core/TComponent.h"
#include "scene/core/TWeakRef.h"
#include "scene/core/Variant.h"
#include "tests/scene/support/TestClasses.h"

using namespace scene;

namespace {

std::vector<std::string>* g_log = nullptr;
std::vector<std::pair<std::string, const TComponent*>>* g_seen = nullptr;

// Records what it is told and when it is destroyed.
class TLogged : public TComponent {
 public:
  TLogged(TComponent* owner, std::string label, bool hearsSiblings = true)
      : TComponent(owner, hearsSiblings), m_label(std::move(label)) {}
  ~TLogged() override {
    if (g_log) g_log->push_back("free " + m_label);
  }
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // The component may be half built or half destroyed: only its address counts.
    if (g_log) g_log->push_back(m_label + (operation == TOperation::opInsert ? " +" : " -"));
    if (g_seen) g_seen->emplace_back(m_label, component);
  }

 private:
  std::string m_label;
};

// Hears its siblings only once it is linked or owns a component that listens;
// quiet from the start, or made quiet once it joined its owner.
class TQuiet : public TLogged {
 public:
  TQuiet(TComponent* owner, std::string label, bool quietFromTheStart)
      : TLogged(owner, std::move(label), !quietFromTheStart) {
    if (!quietFromTheStart) SetHearsSiblings(false);
  }
};

struct Log {
  Log() { g_log = &lines, g_seen = &seen; }
  ~Log() { g_log = nullptr, g_seen = nullptr; }
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, const TComponent*>> seen;
};

}  // namespace

TEST(Component, OwnerFreesOwnedLastCreatedFirst) {
  Log log;
  auto* owner = new TLogged(nullptr, "owner");
  new TLogged(owner, "a");
  new TLogged(owner, "b");
  new TLogged(owner, "c");
  log.lines.clear();
  owner->Free();
  EXPECT_EQ(log.lines, (std::vector<std::string> { "free owner", "free c", "free b", "free a" }));
}

TEST(Component, SiblingsHearOfInsertionAndRemoval) {
  Log log;
  TLogged owner(nullptr, "owner");
  auto* a = new TLogged(&owner, "a");
  auto* b = new TLogged(&owner, "b");
  EXPECT_EQ(log.lines, (std::vector<std::string> { "owner +", "a +", "owner +" }));
  EXPECT_EQ(log.seen[0].second, a);
  EXPECT_EQ(log.seen[1].second, b);
  log.lines.clear();
  log.seen.clear();
  b->Free();
  EXPECT_EQ(log.lines, (std::vector<std::string> { "free b", "a -", "owner -" }));
  EXPECT_EQ(log.seen[0].second, b);
  EXPECT_EQ(owner.GetComponentCount(), 1);
}

TEST(Component, SiblingNoticesReachOnlyComponentsThatListenInOwnerOrder) {
  for (const bool fromTheStart : { false, true }) {
    SCOPED_TRACE(fromTheStart ? "quiet from the start" : "made quiet after joining");
    Log log;
    TComponent watched(nullptr);
    TLogged owner(nullptr, "owner");
    auto* quiet = new TQuiet(&owner, "quiet", fromTheStart);
    auto* linked = new TQuiet(&owner, "linked", fromTheStart);
    auto* parent = new TQuiet(&owner, "parent", fromTheStart);
    auto* child = new TLogged(parent, "child");
    linked->FreeNotification(&watched);
    log.lines.clear();
    new TLogged(&owner, "late");
    EXPECT_EQ(log.lines, (std::vector<std::string> { "child +", "parent +", "linked +", "owner +" }));
    child->Free();                      // parent owns no listener any more
    quiet->FreeNotification(&watched);  // quiet listens from now on, in its place
    log.lines.clear();
    linked->Free();
    EXPECT_EQ(log.lines, (std::vector<std::string> { "free linked", "late -", "quiet -", "owner -" }));
    log.lines.clear();
    new TLogged(&owner, "last");
    EXPECT_EQ(log.lines, (std::vector<std::string> { "late +", "quiet +", "owner +" }));
  }
}

TEST(Component, FreeNotificationReachesComponentsOfOtherOwners) {
  Log log;
  TLogged first(nullptr, "first");
  auto* watched = new TLogged(nullptr, "watched");
  first.FreeNotification(watched);
  watched->Free();
  EXPECT_EQ(log.lines, (std::vector<std::string> { "free watched", "first -" }));
  EXPECT_EQ(log.seen.at(0).second, watched);
  // The link went both ways and is gone: destroying first touches nothing freed.
}

TEST(Component, FindComponentFoldsAsciiCaseOnly) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName(u"Button\u00C9");
  EXPECT_EQ(owner.FindComponent(u"bUTTON\u00C9"), a);
  EXPECT_EQ(owner.FindComponent(u"button\u00E9"), nullptr);
  EXPECT_EQ(owner.FindComponent(u""), nullptr);
}

TEST(Component, DesigningPassesToOwnedComponents) {
  TComponent owner(nullptr);
  owner.SetDesigning(true);
  auto* later = new TComponent(&owner);
  EXPECT_TRUE(later->IsDesigning());
}

TEST(WeakRef, BecomesNilWhenTheTargetIsDestroyedAndCopiesToo) {
  auto* target = new TComponent(nullptr);
  TWeakRef<TComponent> ref(target);
  TWeakRef<TComponent> copy = ref;
  EXPECT_EQ(copy.Get(), target);
  target->Free();
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(copy.Get(), nullptr);
}

TEST(WeakRef, RetargetingLeavesTheOldTargetAlone) {
  auto* a = new TComponent(nullptr);
  auto* b = new TComponent(nullptr);
  TWeakRef<TComponent> ref(a);
  ref = b;
  EXPECT_EQ(ref.Get(), b);
  a->Free();  // the old target's end is no concern of the reference any more
  EXPECT_EQ(ref.Get(), b);
  {
    // A reference that retargets and goes before both targets: neither may
    // keep it registered (ASan sees a notice sent to it).
    TWeakRef<TComponent> passing(b);
    auto* c = new TComponent(nullptr);
    passing = c;
    passing = nullptr;
    passing = c;
    c->Free();
    EXPECT_EQ(passing.Get(), nullptr);
    passing = b;
  }
  b->Free();
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST(FreeNotify, ListenersMayRemoveOthersWhileTheListIsWalked) {
  auto* dying = new TComponent(nullptr);
  auto* second = new TWeakRef<TComponent>(dying);
  std::vector<std::string> log;
  struct TRemover final : IFreeNotify {
    TWeakRef<TComponent>** Second;
    std::vector<std::string>* Log;
    void FreeNotify(TObject*) override {
      Log->push_back("remover");
      delete *Second;  // the weak reference unregisters from the dying object
      *Second = nullptr;
    }
  } remover;
  remover.Second = &second;
  remover.Log = &log;
  // The remover is told first and frees the second listener before its turn.
  auto* third = new TWeakRef<TComponent>();
  second->Set(nullptr);
  dying->AddFreeNotify(&remover);
  second->Set(dying);
  third->Set(dying);
  dying->Free();
  EXPECT_EQ(log, std::vector<std::string> { "remover" });
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(third->Get(), nullptr);
  delete third;
}

// Past a few listeners the list keeps an index and sweeps its holes: the
// order and the once-only telling must hold through removals, additions
// again, and removals while the list is being walked.
TEST(FreeNotify, ManyListenersAreToldOnceInTheOrderAddedWhateverWasRemoved) {
  struct TRecorder final : IFreeNotify {
    int Id = 0;
    std::vector<int>* Log = nullptr;
    std::vector<TRecorder>* All = nullptr;
    TObject* Target = nullptr;
    void FreeNotify(TObject*) override {
      Log->push_back(Id);
      // The first one told takes away every tenth of those still to come.
      if (Id == 1)
        for (size_t i = 10; i < All->size(); i += 10) Target->RemoveFreeNotify(&(*All)[i]);
    }
  };
  constexpr int kCount = 200;
  std::vector<int> log;
  std::vector<TRecorder> recorders(kCount);
  auto* dying = new TComponent(nullptr);
  for (int i = 0; i < kCount; ++i) {
    TRecorder& recorder = recorders[size_t(i)];
    recorder.Id = i;
    recorder.Log = &log;
    recorder.All = &recorders;
    recorder.Target = dying;
    dying->AddFreeNotify(&recorder);
  }
  dying->AddFreeNotify(&recorders[5]);  // already listed: stays where it is
  for (int i = 0; i < kCount; i += 3) dying->RemoveFreeNotify(&recorders[size_t(i)]);
  dying->AddFreeNotify(&recorders[3]);  // removed, then added again: goes last
  dying->RemoveFreeNotify(&recorders[2]);
  dying->RemoveFreeNotify(&recorders[2]);  // not listed: nothing happens
  std::vector<int> expected;
  for (int i = 0; i < kCount; ++i)
    if (i % 3 != 0 && i != 2 && (i < 10 || i % 10 != 0)) expected.push_back(i);
  expected.push_back(3);
  dying->Free();
  EXPECT_EQ(log, expected);
}

// A listener told late may take away one still to come and so make the list
// sweep its holes while it is walked: every listener left must still be told,
// each once, in order (a weak reference among them would otherwise dangle).
TEST(FreeNotify, ARemovalLateInTheWalkLeavesNoListenerUntold) {
  struct TCase {
    const char* Name;
    int Count;
    int Remover;  // told this far into the walk,
    int Removed;  // takes this one away
  };
  const TCase cases[] = {
    { "sweep after most were told", 40, 30, 39 },
    { "sweep with one left to tell", 20, 17, 18 },
    { "short list, no index", 12, 8, 11 },
  };
  struct TRecorder final : IFreeNotify {
    int Id = 0;
    int Removes = -1;
    std::vector<int>* Log = nullptr;
    std::vector<TRecorder>* All = nullptr;
    TObject* Target = nullptr;
    void FreeNotify(TObject*) override {
      Log->push_back(Id);
      if (Removes >= 0) Target->RemoveFreeNotify(&(*All)[size_t(Removes)]);
    }
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<int> log;
    std::vector<TRecorder> recorders(size_t(c.Count));
    auto* dying = new TComponent(nullptr);
    std::vector<int> expected;
    for (int i = 0; i < c.Count; ++i) {
      TRecorder& recorder = recorders[size_t(i)];
      recorder.Id = i;
      recorder.Removes = i == c.Remover ? c.Removed : -1;
      recorder.Log = &log;
      recorder.All = &recorders;
      recorder.Target = dying;
      dying->AddFreeNotify(&recorder);
      if (i != c.Removed) expected.push_back(i);
    }
    const TWeakRef<TComponent> last(dying);  // listed after every recorder
    dying->Free();
    EXPECT_EQ(log, expected);
    EXPECT_EQ(last.Get(), nullptr);
  }
}

// Most listeners are guards of a moment: the list they leave empty goes.
// One still listed keeps it, and a listener added after it went is told.
TEST(FreeNotify, AListLeftEmptyGoesAndListenersAddedLaterAreTold) {
  auto* dying = new TComponent(nullptr);
  for (int round = 0; round < 3; ++round) {
    const TWeakRef<TComponent> guard(dying);
    TWeakRef<TComponent> other(dying);
    other = nullptr;
  }
  TWeakRef<TComponent> kept(dying);
  { const TWeakRef<TComponent> guard(dying); }
  TWeakRef<TComponent> passing(dying);
  passing = nullptr;
  TWeakRef<TComponent> late(dying);
  dying->Free();
  EXPECT_EQ(kept.Get(), nullptr);
  EXPECT_EQ(late.Get(), nullptr);
}

TEST(FreeNotify, ADyingObjectTakesNoNewListeners) {
  struct TLate final : TComponent {
    using TComponent::TComponent;
    TWeakRef<TComponent>* Ref = nullptr;
    void Notification(TComponent* component, TOperation operation) override {
      TComponent::Notification(component, operation);
      if (operation == TOperation::opRemove && Ref) Ref->Set(component);  // too late
    }
  };
  TLate watcher(nullptr);
  TWeakRef<TComponent> late;
  watcher.Ref = &late;
  auto* dying = new TComponent(nullptr);
  watcher.FreeNotification(dying);
  dying->Free();
  EXPECT_EQ(late.Get(), nullptr);
}

TEST(Variant, ConvertsWithoutLocaleAndSaturates) {
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant(1e300).AsInteger(), INT64_MAX);
  EXPECT_EQ(Variant(u" 12 ").AsInteger(), 12);
  EXPECT_EQ(Variant(u"1.5").AsFloat(), 1.5);
  EXPECT_EQ(Variant(0.25).AsString(), u"0.25");
  EXPECT_TRUE(Variant(u"TRUE").AsBoolean());
  EXPECT_EQ(Variant().AsString(), u"");
  for (const char16_t* text : { u"abc", u"1,5", u"inf", u"nan", u"" })
    EXPECT_THROW(Variant(text).AsFloat(), platform::EConvertError) << platform::Utf16ToUtf8(text);
}
