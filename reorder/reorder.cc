#include "reorder/reorder.h"

#include "common/cp437.h"
#include "common/terminal_console.h"
#include "platform/dos_error.h"
#include "reorder/area_reorder.h"
#include "reorder/conference_reorder.h"
#include "reorder/drag_list.h"
#include "reorder/preflight.h"

namespace pelk {
namespace {

struct Layout {
  int column;
  int width;
  const char* noun;  // an item, in messages
};

std::vector<uint16_t> EditOrder(Context& ctx, const std::vector<std::string>& items,
                                const ReorderSubject& subject, const Layout& layout) {
  // Everything written so far goes to the terminal before the editor takes
  // it over, and stays there once the editor gives it back.
  ctx.out.flush();
  // Other runs may change the board while the sysop edits; it is locked
  // again, and checked again, before the update.
  ctx.board_lock.reset();
  std::unique_ptr<Console> console;
  if (ctx.open_console) console = ctx.open_console();
  if (!console) {
    ctx.out << "The list editor needs a terminal, and this program has none.\n";
    ctx.out.flush();
    throw ProgramExit(kNoTerminalExitCode);
  }
  std::vector<uint16_t> order =
      RunDragList(items, layout.column, layout.width, subject.capacity, *console);
  // The terminal is given back before anything else is written.
  console.reset();
  // A run that a crash cut short while the editor was open is finished
  // first; the board then is not the one the order was chosen on.
  if (ctx.lock_board()) {
    ctx.err << "pelkutls: the order you chose was not applied, since the board changed "
               "while the editor was open; run "
            << (subject.capacity == kConferenceCapacity ? "PCORDER" : "PFORDER")
            << " again.\n";
    ctx.err.flush();
    throw ProgramExit(0);
  }
  return order;
}

std::vector<uint16_t> ChooseOrder(Context& ctx, const ReorderOptions& options,
                                  const std::vector<std::string>& items,
                                  const ReorderSubject& subject, const Layout& layout) {
  if (!options.order) return EditOrder(ctx, items, subject, layout);
  try {
    return OrderToNewPosition(*options.order, subject.last, subject.capacity, layout.noun);
  } catch (const OrderError& e) {
    ctx.err << e.what() << " Nothing was reordered.\n";
    ctx.err.flush();
    throw ProgramExit(1);
  }
}

void RunReorder(Context& ctx, const ReorderOptions& options, const std::vector<std::string>& items,
                const ReorderSubject& subject, const Layout& layout) {
  // Whatever the order, the board must allow the update before the sysop
  // spends time on the editor.
  PlanReorder(ctx.fs, subject, IdentityOrder(subject.capacity), ctx.out);
  if (options.list) {
    for (size_t n = 0; n < items.size(); ++n) {
      ctx.out << n << ' ' << Cp437ToUtf8(items[n]) << '\n';
    }
    ctx.out.flush();
    return;
  }
  std::vector<uint16_t> order = ChooseOrder(ctx, options, items, subject, layout);
  // The board may have changed while the sysop edited.
  ReorderPlan plan = PlanReorder(ctx.fs, subject, order, ctx.out, options.dry_run);
  if (options.dry_run) {
    WriteDryRun(ctx.out, plan);
    return;
  }
  ApplyReorderPlan(ctx.fs, plan, ctx.out);
}

}  // namespace

void RunPcorder(Context& ctx, const ReorderOptions& options) {
  CheckConferenceCount(ctx);
  // The counter line would only be in the way of the list.
  std::vector<std::string> names = ReadConferenceNames(ctx, options.list ? NullStream() : ctx.out);
  RunReorder(ctx, options, names, ConferenceSubject(ctx),
             {kConferenceColumn, kConferenceWidth, "conference"});
}

void RunPforder(Context& ctx, const ReorderOptions& options) {
  std::vector<std::string> lines = ReadAreaLines(ctx);
  RunReorder(ctx, options, lines, AreaSubject(ctx, lines), {kAreaColumn, kAreaWidth, "file area"});
}

}  // namespace pelk
