// The page's audio graph, for web_tone_output.cpp: an AudioWorklet that plays the samples the
// program hands it on a time line of the context's frames, or where there is none, a
// ScriptProcessorNode whose callback asks the program for each buffer.
"use strict";

// Runs in the audio thread. The program hands it samples with the frame each run begins at: a run
// that arrives early waits for its frame, one that arrives late plays at once, and the time the
// worklet has had to wait for it is its delay. Every few quanta it says where it stands, which is
// the program's cue to render on.
function lurutinSoundWorklet() {
  const kReportQuanta = 4;
  class LurutinSound extends AudioWorkletProcessor {
    constructor() {
      super();
      this.runs = [];
      this.offset = 0;
      this.delay = 0;
      this.expecting = false;  // the last run handed over has more to follow
      this.starved = 0;        // frames played as silence while a sound waited for its samples
      this.quanta = 0;
      this.recorded = null;
      this.port.onmessage = ({ data }) => {
        if ("record" in data) this.recorded = data.record ? [] : null;
        if (!data.samples) return;
        this.runs.push(data);
        this.expecting = !data.last;
      };
    }

    process(inputs, outputs) {
      const out = outputs[0][0];
      for (let i = 0; i < out.length; ++i) {
        const frame = currentFrame + i;
        const run = this.runs[0];
        if (!run) {
          out[i] = 0;
          if (this.expecting) ++this.starved;
          continue;
        }
        if (this.offset === 0) {
          if (frame - this.delay < run.frame) { out[i] = 0; continue; }
          this.delay = frame - run.frame;
        }
        out[i] = run.samples[this.offset++];
        if (this.offset === run.samples.length) {
          this.runs.shift();
          this.offset = 0;
        }
      }
      if (this.recorded) this.recorded.push(Float32Array.from(out));
      if (++this.quanta % kReportQuanta === 0) {
        this.port.postMessage({ delay: this.delay, starved: this.starved, recorded: this.recorded });
        if (this.recorded) this.recorded = [];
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
  let waking = false;  // resumed from parking, and the context not running yet
  let delay = 0;
  let recording = false;
  const notice = () => document.getElementById("notice");
  const wake = () => { if (Module.lurutinWake) Module.lurutinWake(); };

  function showAudioState() {
    if (!audio) {
      notice().textContent = "Selain ei anna \u00e4\u00e4nt\u00e4: kappaleet soivat \u00e4\u00e4nett\u00e4.";
      notice().hidden = false;
      return;
    }
    notice().hidden = audio.state === "running" || parked || waking;
  }

  // The tests' recording of what the graph plays, asked for by setting Module.lurutinRecording.
  function followRecording() {
    const wanted = !!Module.lurutinRecording;
    if (wanted !== recording && node && node.port) {
      recording = wanted;
      node.port.postMessage({ record: wanted });
    }
  }

  function openScriptProcessor(bufferSamples) {
    node = audio.createScriptProcessor(bufferSamples, 0, 1);
    node.onaudioprocess = (event) => {
      const out = event.outputBuffer.getChannelData(0);
      const pointer = Module._lurutin_audio_fill(out.length);
      if (pointer) out.set(HEAPF32.subarray(pointer >> 2, (pointer >> 2) + out.length));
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
      delay = data.delay;
      Module.lurutinStarvedFrames = data.starved;
      if (data.recorded && Module.lurutinRecording) Module.lurutinRecording.push(...data.recorded);
      followRecording();
      if (Module._lurutin_audio_pump) Module._lurutin_audio_pump();
      wake();
    };
    node.connect(audio.destination);
    Module.lurutinAudioWorklet = true;
  }

  Module.lurutinAudioWorklet = false;
  Module.lurutinStarvedFrames = 0;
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
        if (audio.state === "running") waking = false;
        showAudioState();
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
  // The state the tests look for: "parked" while the page has stopped the graph for silence.
  Module.lurutinAudioState = () => (!audio ? "none" : parked ? "parked" : audio.state);
  Module.lurutinResumeAudio = () => {
    if (audio && !parked && audio.state !== "running") audio.resume().catch(() => {});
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
      waking = true;
      followRecording();
      audio.resume().catch(() => {});
    }
  };
  Module.lurutinAudioFrame = () => (audio ? Math.round(audio.currentTime * audio.sampleRate) - delay : 0);
  Module.lurutinHandSamples = (samples, frame, last) => {
    followRecording();
    node.port.postMessage({ samples, frame, last }, [samples.buffer]);
  };
})();
