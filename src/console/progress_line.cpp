#include "console/progress_line.h"

#include "console/console.h"
#include "console/console_streams.h"
#include "console/windows_1251.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// A step that ends within this time shows nothing: a line that flashed up and went would only
// distract.
constexpr auto quiet_time = std::chrono::seconds(1);
// The line is rewritten at most this often, so that it can be read.
constexpr auto redraw_interval = std::chrono::milliseconds(250);
// A terminal that does not tell its width is taken to be this wide.
constexpr int assumed_columns = 80;

// A text of the line: Windows-1251, one byte a column, as much of it as widest_progress_line
// holds.
struct LineText {
    char bytes[widest_progress_line];
    std::size_t length = 0;

    std::string_view view() const { return {bytes, length}; }
    void add(std::string_view piece) {
        const std::size_t taken = std::min(piece.size(), sizeof bytes - length);
        piece.copy(bytes + length, taken);
        length += taken;
    }
    void add(long long number) {
        char digits[24];
        add({digits, static_cast<std::size_t>(
                         std::to_chars(digits, digits + sizeof digits, number).ptr - digits)});
    }
};

struct ProgressLine {
    bool on_terminal = false;
    const char* label = "";
    Clock::time_point started;
    Clock::time_point drawn_at;
    LineText shown;        // the text on the screen; or none
    std::size_t width = 0; // the columns that the widest text shown took; 0 until one is drawn
};

ProgressLine line;

// What an erase blanks, the line's own or a signal's: all that the texts shown took, as far as
// the terminal has `room` now.
std::size_t columns_to_blank(std::size_t room) {
    return std::min(line.width, room);
}

// The columns a line may take: all but the terminal's last, so that the cursor never reaches
// the place where the terminal would wrap.
std::size_t room_on_terminal() {
    const int columns = console_streams().error_columns();
    const std::size_t usable = static_cast<std::size_t>(columns > 0 ? columns : assumed_columns);
    return std::min(usable - 1, widest_progress_line);
}

// "Сортировка: 37 %, осталось около 19 с": the share done, rounded down, and the time left at
// the pace so far; without the time left where the whole does not fit `room`, and nothing where
// even that does not.
LineText text_of(std::int32_t done, std::int32_t total, Clock::duration elapsed, std::size_t room) {
    LineText text;
    text.add(line.label);
    text.add(": ");
    text.add(std::int64_t{done} * 100 / total);
    text.add(" %");
    if (text.length > room) {
        return {};
    }
    if (done > 0 && done < total) {
        const double seconds_left =
            std::chrono::duration<double>(elapsed).count() * (total - done) / done;
        LineText time_left;
        time_left.add(", осталось около "_cp1251);
        time_left.add(std::max(1LL, std::llround(seconds_left)));
        time_left.add(" с"_cp1251);
        if (text.length + time_left.length <= room) {
            text.add(time_left.view());
        }
    }
    return text;
}

// `text` fits `room`.
void draw(const LineText& text, std::size_t room) {
    const ConsoleStreams& streams = console_streams();
    line.width = std::max(line.width, text.length);
    const std::size_t covered = columns_to_blank(room);
    // Told before the write, so that a signal during it blanks what the write shows.
    set_columns_to_erase(covered);
    char bytes[1 + widest_progress_line * widest_shown_byte];
    bytes[0] = '\r';
    char* end =
        append_shown(bytes + 1, text.bytes, text.length, Origin::own_text, streams.encoding);
    end = std::fill_n(end, covered - text.length, ' '); // over the end of a longer text
    write_whole(streams.write_some, OutputStream::errors, bytes,
                static_cast<std::size_t>(end - bytes));
    line.shown = text;
}

} // namespace

void progress_line_start(const char* label) {
    const ConsoleStreams& streams = console_streams();
    line = ProgressLine{};
    // At a terminal the cursor is at the start of a line as a step starts: the typed command's
    // line end (or an error line's) left it there before the load, the program's own output
    // before the build, and the typed line's end, which the terminal echoes, before the sort.
    // Typed lines from elsewhere are not echoed: the prompts run on along one line, which a line
    // drawn from its start would cover.
    line.on_terminal = streams.input_is_terminal() && streams.errors_are_terminal();
    line.label = label;
    line.started = streams.now();
    if (line.on_terminal) {
        // What the person has asked for is shown before the step, not a second into it.
        console_flush();
        streams.begin_quiet_input();
    }
}

void progress_line_advance(std::int32_t done, std::int32_t total) {
    if (!line.on_terminal || total <= 0) {
        return;
    }
    const Clock::time_point now = console_streams().now();
    if (now - line.started <= quiet_time) {
        return;
    }
    if (line.width > 0 && now - line.drawn_at < redraw_interval) {
        return;
    }
    const std::size_t room = room_on_terminal();
    const LineText text = text_of(done, total, now - line.started, room);
    if (text.view() != line.shown.view()) {
        draw(text, room);
        line.drawn_at = now;
    }
}

void progress_line_finish() {
    const ConsoleStreams& streams = console_streams();
    if (line.width > 0) {
        write_progress_erase(columns_to_blank(room_on_terminal()), streams.write_some);
        set_columns_to_erase(0);
    }
    if (line.on_terminal) {
        streams.restore_mode();
    }
    line = ProgressLine{};
}
