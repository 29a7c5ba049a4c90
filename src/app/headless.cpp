#include "headless.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "dive_replay.h"
#include "input_script.h"
#include "platform/base/log.h"
#include "platform/builtin/render.h"
#include "platform/builtin/ui.h"
#include "platform/device/host.h"
#include "platform/objects/application.h"
#include "platform/objects/world.h"
#include "platform/render/draw_list.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "play_frame.h"
#include "replay.h"
#include "run/daily_dive.h"
#include "screenshot.h"
#include "setup.h"

namespace seaward {

int RunHeadless(const Options& cl, const std::string& exe) {
  // A replay brings its own run; it is read and checked before anything is written.
  Replay replay;
  const bool replaying = !cl.replayFile.empty();
  Options o = cl;
  if (replaying) {
    if (!OpenReplay(cl, exe, replay, o)) return 2;
  }

  InputScript script;
  if (!o.inputFile.empty()) {
    std::string err;
    if (!OpenInputScript(o.inputFile, script, &err)) {
      std::cerr << "seaward: " << err << "\n";
      return 2;
    }
  }

  std::ofstream traceFile;
  if (o.traceFile == "-") {
    sw::Trace::Open(&std::cout);
  } else if (!o.traceFile.empty()) {
    traceFile.open(o.traceFile, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      std::cerr << "seaward: cannot write the trace " << o.traceFile << "\n";
      return 2;
    }
    sw::Trace::Open(&traceFile);
  }
  sw::Trace::frameLines = o.traceFrames;

  std::string err;
  if (!SetUpEngine(o, exe, &err)) {
    std::cerr << "seaward: " << err << "\n";
    sw::Trace::Close();
    return 2;
  }

  // The first scene must load: bad data is reported here, before any frame runs.
  std::string first = o.scene.empty() ? kFirstScene : o.scene;
  std::vector<sw::Object*> roots;
  if (!sw::SceneLibrary::Build(first, roots, &err)) {
    sw::World::Get().DiscardBuilt(roots);
    std::cerr << "seaward: " << err << "\n";
    sw::Trace::Close();
    return 2;
  }
  sw::World::Get().DiscardBuilt(roots);

  if (replaying) {
    RestoreSaves(replay.saves);
    sw::Screen::SetInsets(replay.insets);
  }
  TakeSavedSettings();
  // A replay's daily dives were recorded when it was; a scripted run keeps its own.
  DailyDives::Install(o, HostKind(o), !replaying);
  DailyDives::ProgramStarts(o);
  ReplayRecorder recorder;
  if (!o.recordFile.empty() && !recorder.Open(o.recordFile, o, HostKind(o), &err)) {
    std::cerr << "seaward: " << err << "\n";
    sw::Trace::Close();
    return 2;
  }
  sw::World::Get().LoadSceneNow(first);

  const long long frames = o.frames ? *o.frames : script.lastFrame + 600;
  FrameInput in;
  std::vector<std::string> clicks;
  // A click on a path where nothing is (a typing slip in the script) is an error; a button that
  // exists but is hidden or inactive at that moment is only a warning, as a press on it would be.
  std::string unknownClick;
  sw::World::Get().inputHook = [&clicks, &unknownClick] {
    for (const std::string& path : clicks) {
      sw::Object* obj = sw::World::Get().FindByPath(path);
      sw::Button* b = obj ? obj->GetComponent<sw::Button>() : nullptr;
      if (!obj && unknownClick.empty())
        unknownClick =
            "frame " + std::to_string(sw::Time::frameCount()) + ": click: no object at " + path;
      if (!b || !obj->activeInHierarchy())
        sw::Debug::LogWarning("click: no active button at " + path);
      else
        b->Click();
    }
  };
  // A picture only for the frames that keep one.
  sw::DrawList list;
  bool wantPicture = false;
  sw::World::Get().drawStep = [&list, &wantPicture] {
    if (wantPicture) sw::BuildDrawList(list);
  };
  long long played = 0;
  // What the run was asked to write and could not: the run stops there, with exit status 2.
  std::string failed;
  for (long long frame = 1; frame <= frames && failed.empty(); ++frame) {
    if (replaying) {
      in = replay.frames[size_t(frame - 1)];
    } else {
      ScriptFrame(script, frame, in);
    }
    wantPicture = std::any_of(o.screenshots.begin(), o.screenshots.end(),
                              [frame](const FrameShot& s) { return s.frame == frame; });
    PlayFrame(in, clicks);
    played = frame;
    if (!unknownClick.empty() && failed.empty())
      failed = (o.inputFile.empty() ? "input" : o.inputFile) + ": " + unknownClick;
    recorder.Frame(frame, in);
    DailyDives::AfterStep(in);
    for (const FrameShot& s : o.screenshots) {
      if (s.frame != frame) continue;
      std::string e;
      if (!SaveScreenshot(list, s.file, &e) && failed.empty()) failed = "screenshot: " + e;
    }
    for (const FrameShot& d : o.dumps) {
      if (d.frame != frame) continue;
      std::ofstream f(d.file, std::ios::binary | std::ios::trunc);
      f << sw::DumpWorld().dump(1) << "\n";
      f.close();
      if (!f && failed.empty()) failed = "cannot write the dump " + d.file;
    }
    if (sw::Application::quitRequested()) break;  // the game quit (its exit dialog)
  }
  // The hooks hold this function's locals.
  sw::World::Get().inputHook = nullptr;
  sw::World::Get().drawStep = nullptr;
  game::DailyDive::SetFreshStarts(false);  // no loop of this run serves them any more
  recorder.Finish(played);
  if (failed.empty()) sw::Trace::Emit("end", {{"frames", frames}});
  sw::Trace::Close();
  // A trace that did not reach its device (a full disk, a closed pipe) is no trace at all.
  if (!o.traceFile.empty()) {
    std::ostream& trace = o.traceFile == "-" ? std::cout : traceFile;
    trace.flush();
    if (o.traceFile != "-") traceFile.close();
    if (!trace && failed.empty()) failed = "cannot write the trace " + o.traceFile;
  }
  if (!failed.empty()) {
    std::cerr << "seaward: " << failed << "\n";
    return 2;
  }
  if (replaying) {
    const std::string differs =
        CompareEnd(replay, sw::World::Get().activeScene(), CurrentSaves(), played);
    if (!differs.empty()) {
      std::cerr << "seaward: " << cl.replayFile << ": the replay went differently: " << differs
                << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace seaward
