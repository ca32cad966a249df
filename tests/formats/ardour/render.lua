-- Renders 3 s of a session holding one MIDI track with the instrument
-- plug-in, through Ardour's dummy audio backend (ardour7-lua, no display).
-- usage: ardour7-lua render.lua SESSION_DIR LV2|VST3 URI_OR_UID OUT_DIR [BPM [BPM2 SECONDS]]
-- Nothing plays into the track: the instrument's start-up pattern plays by
-- itself ("Internal Sync"). With BPM the session runs at that tempo (and at
-- BPM2 from SECONDS on) and the instrument's "Host Sync" is switched on, as
-- a user would in Ardour's generic controls (the other switches as they are).
local dir, ptype, uid, outdir = arg[1], arg[2], arg[3], arg[4]
local bpm, bpm2, change = tonumber (arg[5] or ""), tonumber (arg[6] or ""), tonumber (arg[7] or "")
local s = create_session (dir, "render", 48000)
assert (s, "create_session failed")
-- (list_plugins only after a session exists: before, it crashes Ardour 7.3)
for p in ARDOUR.LuaAPI.list_plugins ():iter () do
  if string.find (p.name, "Corvane") then print ("PLUGIN", p.type, p.unique_id, p.name) end
end
local pi = ARDOUR.LuaAPI.new_plugin_info (uid, ARDOUR.PluginType[ptype])
assert (not pi:isnil (), "no plugin info for " .. uid)
-- strict_io=false and a name other than "Synth": Ardour 7.3 aborts on those ("Port already exists")
local tl = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
    ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false, pi, nil, nil, 1, "SynthTrack",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
assert (tl:size () == 1, "no track")
if bpm then
  local tm = Temporal.TempoMap.write_copy ()
  tm:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (0))
  if bpm2 and change then
    tm:set_tempo (Temporal.Tempo (bpm2, bpm2, 4), Temporal.timepos_t (math.floor (48000 * change)))
  end
  Temporal.TempoMap.update (tm)
  local proc = tl:front ():nth_plugin (0)
  local plug = proc:to_insert ():plugin (0)
  local found = false
  -- parameters are counted by control input (which), labels by port
  for which = 0, 64 do
    -- (a reference argument comes back in a table of the arguments)
    local port, refs = plug:nth_parameter (which, false)
    local ok = refs
    if type (refs) == "table" then ok = refs[2] end
    if not ok then break end
    if plug:parameter_label (port) == "Host Sync" then
      found = ARDOUR.LuaAPI.set_processor_param (proc, which, 1)
      print ("HOST SYNC", which, found, ARDOUR.LuaAPI.get_processor_param (proc, which, true))
    end
  end
  assert (found, "no Host Sync parameter")
end
local e = Session:simple_export ()
e:set_folder (outdir)
e:set_name ("render-" .. ptype)
e:set_range (0, 48000 * 3)
-- the preset of Ardour's own "WAV 24 bit / session rate" export format
print ("preset:", e:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"))
print ("check_outputs:", e:check_outputs ())
print ("run_export:", e:run_export ())
Session:save_state ("", false, false, false, false, false)
