/*
 * Exercises the tracer registry. TracerList is a fixed-size table from names to tracers; it is
 * also a cache that counts lookup hits and misses, and it has one process-wide instance. The tests
 * also cover the list of live caches and the system-trace macro, which skips building a message
 * whose level the tracer does not admit. RecordingTracer stores each log call in a vector the test
 * owns, and FixedCache is a minimal cache used only to watch the order of the live-cache list.
 */
#include "util/Tracer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "util/CacheImpl.h"
#include "util/Initialize.h"
#include "util/TracerList.h"

namespace {

// One log call's arguments, with the file name copied into a std::string so the record outlives
// the pointer.
struct Record {
    int32_t level;
    std::string text;
    int32_t line;
    std::string file;
};

class RecordingTracer : public QVS::Tracer {
public:
    // The vector is not owned and must outlive the tracer.
    explicit RecordingTracer(std::vector<Record>* out) : out(out) {}
    void log(int32_t level, const std::string& text, int32_t line, const char* file) override
    {
        out->push_back({level, text, line, file});
    }
    std::vector<Record>* out;
};

class FixedCache : public QVS::CacheImpl {
public:
    // The descriptor is name, source and line. The statistics are all zero, since only the cache's
    // place in the live list is observed.
    explicit FixedCache(const char* name) : CacheImpl({name, "TracerTest", 1}) {}
    QVS::CacheStatistics getStatistics() override { return {}; }
};

// In this process no tracer is registered in the shared table: only the death test's child process
// registers one. So each of the three lookups is a miss and the hit count does not change.
TEST(TracerList, LookupWithoutTracersCountsMisses)
{
    QVS::TracerList* table = QVS::TracerList::instance();
    QVS::CacheStatistics before = table->getStatistics();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(nullptr, QVS::getTracer("system"));
    QVS::CacheStatistics after = table->getStatistics();
    EXPECT_EQ(before.misses + 3, after.misses);
    EXPECT_EQ(before.hits, after.hits);
    EXPECT_EQ(256, after.capacity);
    // The table reports -1 for bytes and reserved, and purging or compacting it frees nothing.
    EXPECT_EQ(-1, after.bytes);
    EXPECT_EQ(-1, after.reserved);
    EXPECT_EQ(0, table->purge());
    EXPECT_EQ(0, table->compact());
    const QVS::CacheDescriptor& descriptor = table->getDescriptor();
    EXPECT_EQ("TracerList", descriptor.name);
    EXPECT_EQ("util\\src\\Tracer", descriptor.source);
    EXPECT_EQ(175, descriptor.line);
}

// Names are added in no order, and each is still found: five hits. The lookup is exact, so
// "systemx" does not match "system"; it and "" are the two misses.
TEST(TracerList, SortedTableFindsEveryName)
{
    QVS::TracerList table({"test", "TracerTest", 2});
    std::vector<Record> records;
    RecordingTracer tracers[5] = {RecordingTracer(&records), RecordingTracer(&records), RecordingTracer(&records),
                                  RecordingTracer(&records), RecordingTracer(&records)};
    const char* names[5] = {"system", "alpha", "zeta", "xml", "b"};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(table.add(names[i], &tracers[i]));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(&tracers[i], table.lookup(names[i]));
    EXPECT_EQ(nullptr, table.lookup("systemx"));
    EXPECT_EQ(nullptr, table.lookup(""));
    QVS::CacheStatistics s = table.getStatistics();
    EXPECT_EQ(5, s.entries);
    EXPECT_EQ(5, s.hits);
    EXPECT_EQ(2, s.misses);

    // Removal goes by tracer pointer. The other names stay findable afterwards.
    table.remove(&tracers[2]);
    EXPECT_EQ(nullptr, table.lookup("zeta"));
    EXPECT_EQ(&tracers[0], table.lookup("system"));

    QVS::TracerList full({"full", "TracerTest", 3});
    // Names t1000 upwards fill every slot. add then returns false, and t1255, the 256th name, is
    // still found.
    for (int i = 0; i < QVS::TracerList::SIZE; ++i)
        ASSERT_TRUE(full.add("t" + std::to_string(1000 + i), &tracers[0]));
    EXPECT_FALSE(full.add("another", &tracers[0]));
    EXPECT_EQ(&tracers[0], full.lookup("t1255"));
}

// Eight threads ask for the instance at once. All of them, and a later call, must get the same
// table.
TEST(TracerList, RacingCreatorsShareOneTable)
{
    std::vector<QVS::TracerList*> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = QVS::TracerList::instance(); });
    for (std::thread& t : threads)
        t.join();
    for (QVS::TracerList* p : seen)
        EXPECT_EQ(seen[0], p);
    EXPECT_EQ(seen[0], QVS::TracerList::instance());
}

TEST(CacheImpl, DestroyingACacheKeepsTheOrderOfTheOthers)
{
    // Gives the cache's index in the live list, or the list's size if it is absent.
    auto position = [](QVS::CacheImpl* c) {
        std::vector<QVS::CacheImpl*> live = QVS::CacheImpl::liveCaches();
        return std::find(live.begin(), live.end(), c) - live.begin();
    };
    auto a = std::make_unique<FixedCache>("a");
    auto b = std::make_unique<FixedCache>("b");
    auto c = std::make_unique<FixedCache>("c");
    EXPECT_LT(position(a.get()), position(b.get()));
    EXPECT_LT(position(b.get()), position(c.get()));
    size_t before = QVS::CacheImpl::liveCaches().size();
    // Destroying b removes it from the list, and a and c become neighbours, still in creation
    // order.
    b.reset();
    std::vector<QVS::CacheImpl*> live = QVS::CacheImpl::liveCaches();
    EXPECT_EQ(before - 1, live.size());
    EXPECT_LT(position(a.get()), position(c.get()));
    EXPECT_EQ(1, position(c.get()) - position(a.get()));
}

// Runs in a process of its own: it registers the process's "system" tracer.
TEST(TracerDeathTest, SystemTracerReceivesOnlyAdmittedLevels)
{
    // The block runs in a child process. Exit codes 10 and 11 tell a failed first registration
    // apart from an accepted duplicate. The tracer admits only CHECK and UNKNOWN, so the STRUCTURE
    // call never evaluates its stream and composed reaches 1 only through the CHECK call. Each of
    // the two macro calls looks up "system" and finds it, which gives two hits and one entry.
    EXPECT_EXIT(
        {
            std::vector<Record> records;
            auto tracer = std::make_unique<RecordingTracer>(&records);
            tracer->flags = QVS::TRACE_CHECK | QVS::TRACE_UNKNOWN;
            if (!QVS::registerTracer("system", std::move(tracer)))
                std::exit(10);
            if (QVS::registerTracer("system", std::make_unique<RecordingTracer>(&records)))
                std::exit(11);
            int composed = 0;
            auto compose = [&composed] { return ++composed; };
            QVS_TRACE_SYSTEM(QVS::TRACE_STRUCTURE, "TracerTest", 1, "never composed " << compose());
            QVS_TRACE_SYSTEM(QVS::TRACE_CHECK, "TracerTest", 42, "bad value " << 42 << " at " << compose());
            bool ok = composed == 1 && records.size() == 1 && records[0].level == QVS::TRACE_CHECK &&
                      records[0].text == "bad value 42 at 1" && records[0].line == 42 &&
                      records[0].file == "TracerTest";
            QVS::CacheStatistics s = QVS::TracerList::instance()->getStatistics();
            ok = ok && s.entries == 1 && s.hits == 2;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
