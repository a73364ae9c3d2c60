// The POSIX terminal's mode switches, on a pseudo-terminal put in place of standard input: a
// switch and its restore leave the terminal's mode and the signal mask as they were, and a
// switch made while another is in force changes nothing, so the restore brings back the
// terminal's own mode. The terminal echoes line ends (ECHONL), which a long step must stop.
#include "console/console_streams.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool same_mode(const termios& left, const termios& right) {
    return left.c_iflag == right.c_iflag && left.c_oflag == right.c_oflag &&
           left.c_cflag == right.c_cflag && left.c_lflag == right.c_lflag &&
           std::memcmp(left.c_cc, right.c_cc, sizeof left.c_cc) == 0;
}

termios input_mode() {
    termios mode{};
    tcgetattr(STDIN_FILENO, &mode);
    return mode;
}

// The signals whose handlers touch the terminal, as a bit each: blocked or not.
unsigned blocked_terminal_signals() {
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    unsigned blocked = 0;
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGABRT, SIGTSTP}) {
        blocked = blocked << 1 | (sigismember(&mask, signal_number) == 1 ? 1U : 0U);
    }
    return blocked;
}

bool reads_single_keys(const termios& mode) {
    return (mode.c_lflag & ICANON) == 0 && (mode.c_lflag & ECHO) == 0;
}

// ECHONL too: it would show the line end of a line typed during the step.
bool gathers_lines_unseen(const termios& mode) {
    return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & (ECHO | ECHONL)) == 0;
}

struct SwitchCase {
    const char* name;
    void (*begin)();
    bool (*in_force)(const termios& mode);
};

const SwitchCase switches[] = {
    {"key read", terminal_streams.begin_key_read, reads_single_keys},
    {"long step", terminal_streams.begin_quiet_input, gathers_lines_unseen},
};

class TerminalMode : public testing::Test {
  protected:
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            GTEST_SKIP() << "no pseudo-terminal on this machine";
        }
        const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        saved_input = dup(STDIN_FILENO); // -1 when the tests run without a standard input
        dup2(slave, STDIN_FILENO);
        close(slave);
        input_replaced = true;
        // A terminal that echoes line ends even without ECHO, as some set theirs.
        termios own = input_mode();
        own.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSANOW, &own);
        before = input_mode();
        ASSERT_NE(before.c_lflag & ECHONL, 0U);
        signals_before = blocked_terminal_signals();
        ASSERT_FALSE(gathers_lines_unseen(before) || reads_single_keys(before));
    }
    void TearDown() override {
        terminal_streams.restore_mode();
        if (saved_input >= 0) {
            dup2(saved_input, STDIN_FILENO);
            close(saved_input);
        } else if (input_replaced) {
            close(STDIN_FILENO);
        }
        if (master >= 0) {
            close(master);
        }
    }
    int master = -1;
    int saved_input = -1;
    bool input_replaced = false;
    termios before{};
    unsigned signals_before = 0;
};

TEST_F(TerminalMode, ASwitchAndItsRestoreLeaveTheModeAndTheSignalMaskAsTheyWere) {
    for (const SwitchCase& test : switches) {
        SCOPED_TRACE(test.name);
        test.begin();
        EXPECT_TRUE(test.in_force(input_mode()));
        EXPECT_EQ(blocked_terminal_signals(), signals_before);
        terminal_streams.restore_mode();
        EXPECT_TRUE(same_mode(input_mode(), before));
        EXPECT_EQ(blocked_terminal_signals(), signals_before);
        terminal_streams.restore_mode(); // nothing switched: nothing to do
        EXPECT_TRUE(same_mode(input_mode(), before));
    }
}

TEST_F(TerminalMode, ASwitchWhileOneIsInForceChangesNothing) {
    for (const SwitchCase& outer : switches) {
        for (const SwitchCase& inner : switches) {
            SCOPED_TRACE(testing::Message() << inner.name << " within " << outer.name);
            outer.begin();
            inner.begin();
            EXPECT_TRUE(outer.in_force(input_mode()));
            terminal_streams.restore_mode();
            EXPECT_TRUE(same_mode(input_mode(), before)) << "the mode restored is not the own";
            EXPECT_EQ(blocked_terminal_signals(), signals_before);
        }
    }
}

} // namespace
