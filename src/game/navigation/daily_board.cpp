/*
 * Shows the daily board and takes the player's answers about it, while Board holds the settings,
 * sends dives and fetches results. On the game-over screen BoardStandingLine sends a flagged daily
 * dive once and then polls its standing, and BoardQuestion may ask for a name, turn the board on
 * and send that same dive. On the home screen DailyBoardPanel moves through its states as answers
 * arrive, and a counter tells a current answer from a stale one. Every way into a daily dive from
 * here ends in StartDailyDive.
 */
#include "navigation/daily_board.h"

#include <cmath>
#include <random>
#include <utility>

#include "navigation/scene_loader.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/device/input.h"
#include "platform/device/text_entry.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "run/daily_dive.h"
#include "run/daily_ghost.h"
#include "run/translator.h"

namespace game {

SW_COMPONENT(BoardSwitch);
SW_COMPONENT(BoardStandingLine);
SW_COMPONENT(BoardQuestion);
SW_COMPONENT(DailyBoardPanel);

namespace {

// `pattern` with "{0}", "{1}"... replaced by `args`.
std::string Put(std::string pattern, const std::vector<std::string>& args) {
  // Each mark is replaced at its first place only, and a mark the pattern lacks is skipped: "#{0}
  // of {1}" with 12 and 340 gives "#12 of 340".
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string mark = "{" + std::to_string(i) + "}";
    if (const size_t at = pattern.find(mark); at != std::string::npos)
      pattern.replace(at, mark.size(), args[i]);
  }
  return pattern;
}

void SetText(sw::Text* label, const std::string& text) {
  if (label) label->text = text;
}

// Null when the row, the child or its text is missing; SetText ignores null, so a row may lack a
// label.
sw::Text* LabelOf(sw::Object* row, const char* child) {
  sw::Object* o = row ? row->Find(child) : nullptr;
  return o ? o->GetComponent<sw::Text>() : nullptr;
}

// The field's place in picture pixels, where the page lays its own field.
sw::Rect OnScreen(const sw::RectTransform* r) {
  // Without a canvas there is no scale to apply and the result is an empty rectangle. Otherwise
  // canvas units are multiplied by the scale: a width of 400 at 0.5 is 200 pixels.
  if (!r || !r->canvas()) return {};
  const sw::Rect c = r->CanvasRect();
  const float k = r->canvas()->ScaleFactor();
  return {c.x * k, c.y * k, c.w * k, c.h * k};
}

// A button that can be pressed, or one shown faded that cannot.
void Offer(sw::Button* b, bool can) {
  if (!b) return;
  b->interactable = can;
  std::vector<sw::Image*> looks;
  b->object().GetComponentsInChildren<sw::Image>(looks, true);
  for (sw::Image* look : looks) look->color.a = can ? 1.0f : 0.45f;
  std::vector<sw::Text*> words;
  b->object().GetComponentsInChildren<sw::Text>(words, true);
  for (sw::Text* w : words) w->color.a = can ? 1.0f : 0.6f;
}

// As the daily button always started it: through its own DailyDive.
void StartDailyDive() {
  // A DailyDive in the scene is played directly; with none, the pending flag is left set instead.
  // The scene change follows in both cases.
  const auto found = sw::World::Get().FindObjectsOfType<DailyDive>();
  if (!found.empty())
    found.front()->Play();
  else
    DailyDive::pending = true;
  if (SceneLoader* loader = SceneLoader::current.get()) loader->GotoScene("GAMEPLAY");
}

}  // namespace

std::string ReadyMadeBoardName() {
  std::random_device device;
  // Both bounds are included, so the number has four digits. Nothing keeps two devices from
  // drawing the same one.
  std::uniform_int_distribution<int> number(1000, 9999);
  return Put(Translator::Translate("BOARDDIVER"), {std::to_string(number(device))});
}

// ---------------------------------------------------------------- the settings switch

void BoardSwitch::Start() {
  if (!Board::Available()) {
    object().SetActive(false);
    return;
  }
  for (size_t i = 0; i < column.size(); ++i) {
    sw::RectTransform* r = column[i].get();
    if (!r) continue;
    // Places count down from the top: with top 300 and step 120, the third button stands at 60. A
    // null entry is skipped but still uses up its place.
    r->anchoredPosition.y = top - step * float(i);
    r->sizeDelta.y = height;
  }
  Show();
}

// Turning the switch either way counts as an answer, so BoardQuestion is no longer due afterwards.
// The name is settled before the board goes on.
void BoardSwitch::SwitchBoard() {
  const bool on = !Board::On();
  // Turned on here before the question came: the ready-made name until the player picks one.
  if (on && !Board::ValidName(Board::Name())) Board::SetName(ReadyMadeBoardName());
  Board::SetOn(on);
  Board::SetAsked();
  Show();
}

void BoardSwitch::Show() {
  std::vector<sw::Text*> labels;
  object().GetComponentsInChildren<sw::Text>(labels);
  const std::string text = Translator::Translate(Board::On() ? "BOARDON" : "BOARDOFF");
  for (sw::Text* t : labels) t->text = text;
}

// ---------------------------------------------------------------- the game-over line

void BoardStandingLine::DiveEnded() { diveToSend = DailyDive::lastWasDaily; }

// Tests the conditions itself because it has two callers: the line's Start, and Join once the
// player has agreed.
void BoardStandingLine::SendEndedDive() {
  if (DailyDive::lastWasDaily && Board::Available() && Board::On())
    Board::SubmitEndedDive(DailyDive::day);
}

// DiveEnded raises the flag beforehand; the exchange reads and clears it in one step, so each
// ended dive is sent from here at most once.
void BoardStandingLine::Start() {
  // The game-over screen shown again (back from the divers) sends nothing more.
  if (std::exchange(diveToSend, false)) SendEndedDive();
}

std::string BoardStandingLine::TextOf(const BoardStanding& s) {
  using State = BoardStanding::State;
  switch (s.state) {
    case State::Accepted:
      return Put(Translator::Translate("BOARDRANK"),
                 {std::to_string(s.rank), std::to_string(s.of)});
    case State::Sending:
      return Translator::Translate("BOARDSENDING");
    case State::Queued:
      return Translator::Translate("BOARDQUEUED");
    // Cuts at the first " (": "bad replay (frame 120)" becomes "bad replay". With no bracket, find
    // gives npos and the whole reason is kept.
    case State::Refused:
      // The board's reason without its particulars in brackets (digests, file names, frames).
      return Put(Translator::Translate("BOARDREFUSED"), {s.reason.substr(0, s.reason.find(" ("))});
    case State::None:
      break;
  }
  return {};
}

// Asks for the standing on every update, so the line moves from sending to a rank without any
// callback.
void BoardStandingLine::Update() {
  auto* label = GetComponent<sw::Text>();
  if (!label) return;
  const bool shown = DailyDive::lastWasDaily && Board::Available() && Board::On();
  label->text = shown ? TextOf(Board::Standing(DailyDive::day)) : std::string();
}

// ---------------------------------------------------------------- the question

bool BoardQuestion::Due() {
  return DailyDive::lastWasDaily && Board::Available() && !Board::Asked();
}

void BoardQuestion::Start() {
  if (sw::Object* p = panel.get()) p->SetActive(false);
  if (Due()) StartRoutine(OpenAfter());
}

sw::Routine BoardQuestion::OpenAfter() {
  co_await sw::WaitForRealSeconds(delay);
  // Asked again after the wait, since the answer may have been given or the board lost in the
  // meantime.
  if (Due()) Open();
}

bool BoardQuestion::IsOpen() const { return panel && panel->activeSelf(); }

void BoardQuestion::Open() {
  sw::Object* p = panel.get();
  if (!p) return;
  // Offers the saved name if it is still valid, otherwise a ready-made one, so that the player can
  // accept without typing.
  typed_ = Board::ValidName(Board::Name()) ? Board::Name() : ReadyMadeBoardName();
  SetText(problem.get(), "");
  p->SetActive(true);
  // The full size is read before shrinking, as it is the tween's target: a scale of 1 drops to
  // 0.85 and grows back to 1.
  const sw::Vec3 size = p->localScale;
  p->localScale = size * 0.85f;
  sw::ScaleTo(p, size, 0.25f).Ease(27).RealTime();
  // Has to come after the panel is activated, because EditName does nothing while IsOpen is false.
  EditName();
}

// Starts typing, or starts it again, from typed_ at the field's present place. Update calls it
// when the field has moved.
void BoardQuestion::EditName() {
  if (!IsOpen()) return;
  fieldShown_ = OnScreen(field.get());
  sw::TextEntry::Start(typed_, kLongestName, fieldShown_);
  ShowName();
}

void BoardQuestion::Update() {
  if (!IsOpen()) return;
  if (sw::TextEntry::Active()) {
    // The panel pops in from smaller: the page's field follows the field drawn to its place.
    const sw::Rect at = OnScreen(field.get());
    // Adds up the changes in position and size and restarts the entry only above one pixel in
    // total: four changes of 0.3 make 1.2 and do.
    if (std::fabs(at.x - fieldShown_.x) + std::fabs(at.y - fieldShown_.y) +
            std::fabs(at.w - fieldShown_.w) + std::fabs(at.h - fieldShown_.h) >
        1) {
      // The restart is seeded from typed_, so letters typed since the last update must be taken
      // over first or they would be lost.
      typed_ = sw::TextEntry::Text();
      EditName();
    }
    // Any edit clears the complaint about the previous name.
    if (sw::TextEntry::Text() != typed_) SetText(problem.get(), "");
    typed_ = sw::TextEntry::Text();
    if (sw::TextEntry::TakeEntered()) {
      Join();
      return;
    }
  }
  ShowName();
}

void BoardQuestion::ShowName() {
  // A caret while typing, blinking twice a second (the screen's clock: nothing of a run).
  const bool caret = sw::TextEntry::Active() && std::fmod(sw::Time::realtimeAsDouble(), 1.0) < 0.5;
  SetText(name.get(), typed_ + (caret ? "|" : ""));
}

void BoardQuestion::Join() {
  if (!IsOpen()) return;
  if (sw::TextEntry::Active()) typed_ = sw::TextEntry::Text();  // typed in this very frame
  SetText(problem.get(), "");
  // Spaces at either end are what a keyboard leaves, not part of the name.
  std::string chosen = typed_;
  while (!chosen.empty() && chosen.back() == ' ') chosen.pop_back();
  while (!chosen.empty() && chosen.front() == ' ') chosen.erase(0, 1);
  // A refused name leaves the panel open and the question unanswered, so the player can correct
  // it.
  if (!Board::SetName(chosen)) {
    SetText(problem.get(), Translator::Translate("BOARDBADNAME"));
    return;
  }
  // The board must be on before SendEndedDive below, which sends nothing while it is off.
  Board::SetOn(true);
  Board::SetAsked();
  Close();
  BoardStandingLine::SendEndedDive();  // the dive that brought the question goes too
}

// Records the answer without touching the on/off setting, so the question is not due again.
void BoardQuestion::NotNow() {
  if (!IsOpen()) return;
  Board::SetAsked();
  Close();
}

void BoardQuestion::Close() {
  sw::TextEntry::Stop();
  if (sw::Object* p = panel.get()) p->SetActive(false);
}

// Covers the screen going away with the question still open: the text entry is stopped, but no
// answer is recorded.
void BoardQuestion::OnDisable() {
  if (IsOpen()) sw::TextEntry::Stop();
}

// ---------------------------------------------------------------- today's top ten

void DailyBoardPanel::Start() {
  if (sw::Object* p = panel.get()) p->SetActive(false);
}

// Closing first raises ask_, so an answer still on its way cannot act on the panel once the dive
// has begun.
void DailyBoardPanel::Play() {
  Close();
  StartDailyDive();
}

void DailyBoardPanel::OpenOrPlay() {
  if (!Board::Available()) {
    StartDailyDive();
    return;
  }
  sw::Object* p = panel.get();
  if (!p) return;
  // Wipes what an earlier opening left, so old lines never stand under the waiting message.
  for (auto& row : rows) ShowLine(row.get(), {});
  if (sw::Object* m = mine.get()) m->SetActive(false);
  anyRun_ = false;
  Offer(race.get(), false);
  state_ = State::Asking;
  Say(status.get(), "BOARDASKING");
  Say(note.get(), "");
  p->SetActive(true);
  const sw::Vec3 size = p->localScale;
  p->localScale = size * 0.85f;
  sw::ScaleTo(p, size, 0.25f).Ease(27).RealTime();
  // Marks this request. Opening takes 1, closing makes it 2 and reopening 3, so a late answer
  // carrying 1 no longer matches. The state and number are set before the call, so even an
  // immediate answer would be accepted.
  const int ask = ++ask_;
  sw::Ref<DailyBoardPanel> me(this);
  Board::FetchTop(DailyDive::Today(), kShown, [me, ask](const BoardTop& top) {
    DailyBoardPanel* self = me.get();
    if (self && self->ask_ == ask && self->state_ == State::Asking) self->Fill(top);
  });
}

void DailyBoardPanel::Fill(const BoardTop& top) {
  // On failure the lines stay blank and the race button stays faded, as OpenOrPlay left them.
  if (!top.ok) {
    state_ = State::Unreachable;
    Say(status.get(), "BOARDUNREACHABLE");
    return;
  }
  state_ = State::Shown;
  bool mineShown = false;
  for (size_t i = 0; i < rows.size(); ++i) {
    BoardLine line = i < top.runs.size() ? top.runs[i] : BoardLine{};
    // The player's line is recognised by rank: a rank of 4 marks the row whose rank is 4. Rows
    // beyond the fetched runs get an empty line.
    if (top.mine.rank > 0 && line.rank == top.mine.rank) line.mine = true;
    mineShown = mineShown || (line.rank > 0 && line.mine);
    ShowLine(rows[i].get(), line);
  }
  if (sw::Object* m = mine.get()) {
    // The extra line is for a ranked player not among the rows: rank 37 under ten rows appears
    // here, rank 4 does not.
    const bool below = top.mine.rank > 0 && !mineShown;
    m->SetActive(below);
    if (below) {
      BoardLine line = top.mine;
      line.mine = true;
      ShowLine(m, line);
    }
  }
  anyRun_ = !top.runs.empty();
  Offer(race.get(), anyRun_);
  Say(status.get(), anyRun_ ? "" : "BOARDEMPTY");
}

void DailyBoardPanel::ShowLine(sw::Object* row, const BoardLine& line) {
  if (!row) return;
  // A rank of zero or less means no line: the labels are emptied and the band is hidden, which is
  // also how rows are cleared.
  const bool any = line.rank > 0;
  SetText(LabelOf(row, "Rank"), any ? std::to_string(line.rank) + "." : "");
  SetText(LabelOf(row, "Name"), any ? line.name : "");
  SetText(LabelOf(row, "Height"), any ? std::to_string(line.height) + "M" : "");
  const sw::Color ink = line.mine ? mineColor : lineColor;
  for (const char* part : {"Rank", "Name", "Height"})
    if (sw::Text* t = LabelOf(row, part)) t->color = ink;
  // The player's own line stands on a band.
  if (auto* band = row->GetComponent<sw::Image>()) band->SetEnabled(any && line.mine);
}

void DailyBoardPanel::Say(sw::Text* label, const std::string& key) {
  SetText(label, key.empty() ? std::string() : Translator::Translate(key));
}

void DailyBoardPanel::Close() {
  ++ask_;  // an answer still on its way is not for a panel that has gone
  state_ = State::Closed;
  if (sw::Object* p = panel.get()) p->SetActive(false);
}

void DailyBoardPanel::Dive() {
  // Ignored while the best dive is being fetched, since that answer starts the dive itself when it
  // succeeds.
  if (state_ == State::Fetching) return;
  DailyGhost::RaceNext("");
  Play();
}

void DailyBoardPanel::RaceTheBest() {
  // Needs a board with at least one run and no fetch under way. After a failed fetch the state is
  // NoGhost, so the button can be pressed again.
  if (!anyRun_ || state_ == State::Fetching || state_ == State::Closed) return;
  state_ = State::Fetching;
  Say(note.get(), "BOARDFETCHING");
  const int ask = ++ask_;
  sw::Ref<DailyBoardPanel> me(this);
  Board::FetchGhost(DailyDive::Today(), 1,
                    [me, ask](bool ok, const std::string& ghost, const std::string&) {
                      DailyBoardPanel* self = me.get();
                      // In the page the replay is played for its ghost in the page's own
                      // program, which then shows home afresh: the race starts from there.
                      if (!self) {
                        // With the panel gone there is no counter to compare, so the scene
                        // decides: the race starts only from HOME and only with a ghost in hand.
                        if (ok && sw::World::Get().activeScene() == "HOME") {
                          DailyGhost::RaceNext(ghost);
                          StartDailyDive();
                        }
                        return;
                      }
                      // The panel still exists but was closed or asked again since, so this answer
                      // is dropped.
                      if (self->ask_ != ask) return;
                      if (!ok) {
                        self->state_ = State::NoGhost;
                        Say(self->note.get(), "BOARDNOGHOST");
                        return;
                      }
                      // The ghost is handed over before Play, which begins the dive and the scene
                      // change.
                      DailyGhost::RaceNext(ghost);
                      self->Play();
                    });
}

}  // namespace game
