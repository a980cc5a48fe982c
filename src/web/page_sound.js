// The page's audio graph, for web_tone_output.cpp: an AudioWorklet that plays the samples the
// program hands it on a time line of the context's frames, or where there is none, a
// ScriptProcessorNode whose callback asks the program for each buffer.
"use strict";

// Runs in the audio thread. The program hands it runs of samples, each of a numbered stream: the
// worklet plays them one after the other, a new stream from the first quantum after its first run
// arrives. Every few quanta it says how much of the stream it plays it has played, and the frame
// it plays next, which is the program's cue to render on and its clock of what is heard.
function lurutinSoundWorklet() {
  const kReportQuanta = 4;
  class LurutinSound extends AudioWorkletProcessor {
    constructor() {
      super();
      this.runs = [];
      this.offset = 0;
      this.stream = -1;  // the stream played, how much of it, and from which frame
      this.played = 0;
      this.streamStart = 0;
      this.soundStart = -1;  // the frame of the stream's first sound
      this.expecting = false;  // the last run handed over has more to follow
      this.starved = 0;        // frames played as silence while a sound waited for its samples
      this.quanta = 0;
      this.port.onmessage = ({ data }) => {
        // A new stream's samples: what is left of an older one was given up by the program.
        if (this.runs.length > 0 && this.runs[this.runs.length - 1].stream !== data.stream) {
          this.runs = [];
          this.offset = 0;
        }
        this.runs.push(data);
        this.expecting = !data.last;
      };
    }

    process(inputs, outputs) {
      const out = outputs[0][0];
      for (let i = 0; i < out.length; ++i) {
        const run = this.runs[0];
        if (!run) {
          out[i] = 0;
          if (this.expecting) ++this.starved;
          continue;
        }
        if (run.stream !== this.stream) {
          this.stream = run.stream;
          this.played = 0;
          this.streamStart = currentFrame + i;
          this.soundStart = -1;
        }
        out[i] = run.samples[this.offset++];
        if (this.soundStart < 0 && out[i] !== 0) this.soundStart = currentFrame + i;
        ++this.played;
        if (this.offset === run.samples.length) {
          this.runs.shift();
          this.offset = 0;
        }
      }
      if (++this.quanta % kReportQuanta === 0) {
        this.port.postMessage({ stream: this.stream, played: this.played, end: currentFrame + out.length,
                                streamStart: this.streamStart, soundStart: this.soundStart,
                                starved: this.starved });
      }
      return true;
    }
  }
  registerProcessor("lurutin-sound", LurutinSound);
}

(function () {
  let audio = null;
  let node = null;
  let parked = false;
  let waking = false;  // resumed, and the context not running yet
  let report = { stream: -1, played: 0, end: 0, soundStart: -1 };
  let reportMs = 0;
  const notice = () => document.getElementById("notice");
  const wake = () => { if (Module.lurutinWake) Module.lurutinWake(); };
  const pump = () => {
    if (Module._lurutin_audio_pump) Module._lurutin_audio_pump();
    wake();
  };

  // A context that has not started 3 s after it was resumed never will (Firefox with no sound
  // device keeps it suspended and its resume unsettled; with one it may take two seconds to start
  // its first context): the page then counts as soundless.
  const kRefusalMs = 3000;
  let refused = false;
  let programTitle = document.title;
  const kNoSoundSuffix = " (ei \u00e4\u00e4nt\u00e4)";
  function showTitle() {
    const soundless = refused && !programTitle.endsWith(kNoSoundSuffix);
    document.title = soundless ? programTitle + kNoSoundSuffix : programTitle;
  }
  Module.lurutinTitle = (title) => { programTitle = title; showTitle(); };

  function showAudioState() {
    if (audio && audio.state === "running") refused = false;
    showTitle();
    if (!audio || refused) {
      notice().textContent = "Selain ei anna \u00e4\u00e4nt\u00e4: kappaleet soivat \u00e4\u00e4nett\u00e4.";
      notice().hidden = false;
      return;
    }
    notice().hidden = audio.state === "running" || parked || waking;
  }

  // A moment of the context's time and the page's time (performance.now) at which it is heard.
  // Chromium's output timestamp tells it. Firefox's puts what the context renders now at the
  // output now, and its currentTime moves a block at a time: there the least lag of the page's
  // clock behind currentTime seen while it runs (allowing for the two clocks drifting apart) and
  // the output's latency stand in. The lag is found anew whenever the context stops or starts.
  // Firefox answers outputLatency, and the timestamp reckoned from it, by asking its audio
  // stream, a question that can wait for good on a stream still starting, and the page's thread
  // hangs with it. So both are asked only once the audio thread has played in the context's
  // current run, the latency once a run; until then the clock is the context's alone.
  const kDriftPerMs = 0.001;
  let renderLagMs = Infinity;
  let renderLagSeenMs = 0;
  let latencyMs = 0;  // the output's, as last asked
  let latencyAsked = false;  // in the context's current run
  function audioThreadPlayed() {
    if (latencyAsked || audio.state !== "running") return;
    latencyAsked = true;
    latencyMs = 1000 * (audio.outputLatency || audio.baseLatency || 0);
  }
  function outputClock() {
    const now = performance.now();
    if (audio.state !== "running" || !latencyAsked) {
      renderLagMs = Infinity;
      return { contextTime: audio.currentTime, performanceTime: now + latencyMs };
    }
    const stamp = audio.getOutputTimestamp ? audio.getOutputTimestamp() : {};
    if (stamp.performanceTime > 0) {
      const stampLatencyMs = 1000 * (audio.currentTime - stamp.contextTime) - (now - stamp.performanceTime);
      if (stampLatencyMs > 1) return stamp;
    }
    renderLagMs = Math.min(now - 1000 * audio.currentTime, renderLagMs + (now - renderLagSeenMs) * kDriftPerMs);
    renderLagSeenMs = now;
    const renderedMs = 1000 * audio.currentTime + renderLagMs;
    return { contextTime: audio.currentTime, performanceTime: renderedMs + latencyMs };
  }
  // The page's time at which what the context plays at `contextSeconds` is heard.
  function heardAtMs(contextSeconds) {
    const clock = outputClock();
    return clock.performanceTime + (contextSeconds - clock.contextTime) * 1000;
  }

  function openScriptProcessor(bufferSamples) {
    let silentBefore = true;
    node = audio.createScriptProcessor(bufferSamples, 0, 1);
    node.onaudioprocess = (event) => {
      const out = event.outputBuffer.getChannelData(0);
      ++Module.lurutinAudioCalls;
      audioThreadPlayed();
      const pointer = Module._lurutin_audio_fill(out.length);
      if (pointer) out.set(HEAPF32.subarray(pointer >> 2, (pointer >> 2) + out.length));
      const first = out.findIndex((sample) => sample !== 0);
      if (Module.lurutinOnsets && first >= 0 && silentBefore) {
        Module.lurutinOnsets.push(heardAtMs(event.playbackTime + first / audio.sampleRate));
      }
      silentBefore = out.every((sample) => sample === 0);
      if (event.playbackTime < audio.currentTime) ++Module.lurutinLateBuffers;
      if (Module.lurutinRecording) Module.lurutinRecording.push(Float32Array.from(out));
      wake();
    };
    node.connect(audio.destination);
  }

  // From disk as from a server: the worklet's code travels in the page. Chromium takes it from a
  // data: address only when the page comes from disk (a Blob's origin is then opaque), other
  // browsers may take only a Blob.
  async function openWorklet() {
    const source = "(" + lurutinSoundWorklet.toString() + ")();";
    try {
      await audio.audioWorklet.addModule("data:text/javascript;charset=utf-8," + encodeURIComponent(source));
    } catch (error) {
      const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
      try {
        await audio.audioWorklet.addModule(url);
      } finally {
        URL.revokeObjectURL(url);
      }
    }
    node = new AudioWorkletNode(audio, "lurutin-sound", { numberOfInputs: 0, outputChannelCount: [1] });
    node.port.onmessage = ({ data }) => {
      ++Module.lurutinAudioCalls;
      audioThreadPlayed();
      if (Module.lurutinOnsets && data.soundStart >= 0 &&
          (data.stream !== report.stream || report.soundStart < 0)) {
        Module.lurutinOnsets.push(heardAtMs(data.soundStart / audio.sampleRate));
      }
      report = data;
      reportMs = performance.now();
      Module.lurutinAudioReport = data;
      pump();
    };
    node.connect(audio.destination);
    Module.lurutinAudioWorklet = true;
  }

  // For the tests and benchmarks: the path taken, the audio thread's calls on the page, and the
  // worklet's latest report.
  Module.lurutinAudioWorklet = false;
  Module.lurutinAudioCalls = 0;
  Module.lurutinAudioReport = report;
  Module.lurutinLateBuffers = 0;  // of the ScriptProcessorNode: asked for after their time
  Module.lurutinHeardAtMs = (contextSeconds) => heardAtMs(contextSeconds);
  // The sample of the worklet's latest stream heard at this moment, as the program reckons it.
  Module.lurutinHeardNow = () => {
    const now = performance.now();
    const clock = outputClock();
    const heardFrame = (clock.contextTime + (now - clock.performanceTime) / 1000) * audio.sampleRate;
    const reached = report.played + (now - reportMs) / 1000 * audio.sampleRate;
    return { stream: report.stream, sample: Math.min(report.played + heardFrame - report.end, reached) };
  };
  // From the audio thread's rendering to the listener.
  Module.lurutinOutputLatencyMs = () => (audio ? heardAtMs(audio.currentTime) - performance.now() : 0);
  Module.lurutinOpenAudio = async (bufferSamples) => {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) { showAudioState(); return 0; }
    try {
      try { audio = new Context({ sampleRate: 48000 }); } catch (error) { audio = new Context(); }
      if (audio.audioWorklet && window.AudioWorkletNode) {
        try { await openWorklet(); } catch (error) { node = null; }
      }
      if (!node) openScriptProcessor(bufferSamples);
      audio.onstatechange = () => {
        renderLagMs = Infinity;
        latencyAsked = false;
        // Running, closed or interrupted: nothing more to wait for.
        if (audio.state !== "suspended") {
          waking = false;
          clearTimeout(wakingTimer);
          wakingTimer = 0;
        }
        showAudioState();
        wake();
      };
      showAudioState();
      Module.lurutinSampleRate = audio.sampleRate;
      return audio.sampleRate;
    } catch (error) {
      audio = null;
      showAudioState();
      return 0;
    }
  };
  Module.lurutinAudioRunning = () => !!audio && !parked && (audio.state === "running" || waking);
  Module.lurutinAudioState = () => ({ parked, context: audio ? audio.state : "none" });
  // While a resumed context is starting, the sound from then on waits for it, rather than going
  // by on the page's clock unheard; refused, it goes by the clock after all.
  let wakingTimer = 0;
  function resumeContext() {
    audio.resume().catch(() => {});
    if (refused) return;
    waking = true;
    if (wakingTimer) return;
    wakingTimer = setTimeout(() => {
      wakingTimer = 0;
      if (audio.state === "running") return;
      waking = false;
      refused = true;
      showAudioState();
      wake();
    }, kRefusalMs);
  }
  Module.lurutinResumeAudio = () => {
    if (audio && !parked && audio.state !== "running") resumeContext();
  };
  Module.lurutinParkAudio = (park) => {
    if (!node || park === parked) return;
    parked = park;
    if (!Module.lurutinAudioWorklet) {
      if (park) node.disconnect(); else node.connect(audio.destination);
      return;
    }
    if (park) {
      audio.suspend().catch(() => {});
    } else {
      resumeContext();
    }
  };
  // The report is up to a few quanta old: the worklet has played on since, while it runs.
  Module.lurutinAudioPlayed = (stream) => {
    if (report.stream !== stream) return 0;
    if (parked || audio.state !== "running") return report.played;
    const since = (performance.now() - reportMs) * audio.sampleRate / 1000;
    return report.played + Math.min(since, 4 * 128);
  };
  Module.lurutinPumpAudioSoon = () => setTimeout(pump, 0);
  // The worklet plays on from its report without a break, unless it starves, which its next report
  // shows; and no faster than in real time, which a stalled audio thread, whose output timestamp
  // stands still, would otherwise seem to. A stream it has not begun starts no sooner than now.
  Module.lurutinSampleHeardAtMs = (stream, sample) => {
    const ms = (samples) => 1000 * samples / audio.sampleRate;
    if (report.stream !== stream) {
      return Math.max(heardAtMs(audio.currentTime + sample / audio.sampleRate), performance.now() + ms(sample));
    }
    return Math.max(heardAtMs((report.end + sample - report.played) / audio.sampleRate),
                    reportMs + ms(sample - report.played));
  };
  Module.lurutinHandSamples = (samples, stream, last) => {
    // The tests' recording of what the page hands the audio thread, asked for by setting it.
    if (Module.lurutinRecording) Module.lurutinRecording.push(Float32Array.from(samples));
    node.port.postMessage({ samples, stream, last }, [samples.buffer]);
  };
})();
