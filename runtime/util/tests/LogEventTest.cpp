/*
 * Checks LogEvent construction and LogEventDispatcher delivery: which events raise the alert hook,
 * what an event built from an exception carries, and the warning checkedSizeToInt logs. For each
 * test, the fixture links a Recorder listener and the Alerts recorder into the process-wide
 * dispatcher, and unlinks both afterwards.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "util/Exceptions.h"
#include "util/LogEvent.h"
#include "util/LogEventDispatcher.h"

namespace {

// Captions live in a function-local static because the alert hook is given as a plain function
// with no object to write to.
struct Alerts {
    static std::vector<std::u16string>& captions() {
        static std::vector<std::u16string> seen;
        return seen;
    }
    static void record(const std::u16string&, const std::u16string& caption) { captions().push_back(caption); }
};

struct Recorder : QVS::LogEventListener {
    std::vector<std::u16string> texts;
    std::vector<std::u16string> categories;
    void handleEvent(QVS::LogEvent& event) override {
        texts.push_back(event.text);
        categories.push_back(event.category);
    }
};

// Installs a listener and the alert recorder for one test.
class LogEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        Alerts::captions().clear();
        QVS::LogEventDispatcher::setAlertHook(&Alerts::record);
        QVS::LogEventDispatcher::instance()->addListener(&recorder);
    }
    void TearDown() override {
        // Removed so that the dispatcher keeps no pointer to a listener destroyed with the
        // fixture.
        QVS::LogEventDispatcher::instance()->removeListener(&recorder);
        QVS::LogEventDispatcher::setAlertHook(nullptr);
    }
    Recorder recorder;
};

}  // namespace

TEST_F(LogEventTest, OnlyKindOneTitledExactlyCorbaRaisesTheAlert) {
    struct Case {
        int16_t kind;
        std::u16string category;
        bool fromException;
        bool alert;
    };
    // Case and exact length both matter: CORBAX and corba raise nothing, and neither does kind 2
    // or an event built from an exception.
    const Case cases[] = {
        {1, u"CORBA", false, true},  {1, u"CORBAX", false, false}, {1, u"corba", false, false},
        {2, u"CORBA", false, false}, {1, u"CORBA", true, false},
    };
    QVS::RuntimeException cause(u"lost");
    for (const Case& c : cases) {
        Alerts::captions().clear();
        if (c.fromException) {
            QVS::LogEvent event(c.kind, 256, 1, cause, c.category, u"text", 0, "src/x", 3);
            // An exception event's title is the category, a colon, and the exception's name.
            EXPECT_EQ(event.getTitle(), u"CORBA:RuntimeException");
            QVS::LogEventDispatcher::instance()->dispatch(event);
        } else {
            QVS::LogEvent event(c.kind, 256, 1, c.category, u"text", 0, "src/x", 3);
            QVS::LogEventDispatcher::instance()->dispatch(event);
        }
        EXPECT_EQ(Alerts::captions().size(), c.alert ? 1u : 0u);
    }
    EXPECT_EQ(recorder.texts.size(), 5u);  // every event reaches the listener
}

TEST_F(LogEventTest, EventFromAnExceptionCarriesItsNameMessageAndDetail) {
    QVS::IllegalStateException cause(u"bad state");
    QVS::LogEvent event(1, 256, 1, cause, u"Runtime", u"Thread ends.", 0x02, "threads/x", 42);
    EXPECT_EQ(event.exceptionName, u"IllegalStateException");
    // The text is the given text, a newline, and the exception's message.
    EXPECT_EQ(event.text, u"Thread ends.\nbad state");
    EXPECT_EQ(event.sourceFile, u"threads/x");
    EXPECT_EQ(event.line, 42);
    EXPECT_EQ(event.threadText, u"");  // the exception's (empty) detail, not the thread
    EXPECT_EQ(event.fromException, 1);
    EXPECT_EQ(event.getTitle(), u"Runtime:IllegalStateException");
}

TEST_F(LogEventTest, GroupTextWithoutAThreadObject) {
    std::u16string groupText;
    // A bare std::thread has no runtime thread object, so the group text falls back to a fixed
    // note.
    std::thread other([&] {
        QVS::LogEvent event(1, 256, 1, u"cat", u"text", 0x04, "f", 1);
        groupText = event.groupText;
    });
    other.join();
    EXPECT_EQ(groupText, u"No thread information available.\n");
}

TEST_F(LogEventTest, CheckedSizeToInt) {
    // A value that fits in 32 bits passes through without an event.
    EXPECT_EQ(QVS::checkedSizeToInt(4294967295ull), 4294967295u);
    EXPECT_TRUE(recorder.texts.empty());
    // From 2^32 on, the low 32 bits are returned and one event is dispatched: 2^32 gives 0 and
    // 0x100000005 gives 5.
    EXPECT_EQ(QVS::checkedSizeToInt(4294967296ull), 0u);
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.categories[0], u"Osmira Prepress (cast size_t)");
    EXPECT_EQ(recorder.texts[0].rfind(u"Loss of data when converting size_t to int\n", 0), 0u);
    EXPECT_EQ(QVS::checkedSizeToInt(0x100000005ull), 5u);
}
