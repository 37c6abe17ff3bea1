-- Plays a VST 2 instrument inside Ardour without a GUI or sound card.
--
--   ardour7-lua ardour_session.lua create DIR NAME PLUGIN_NAME
--       new session on the "None (Dummy)" backend with one MIDI track,
--       "Drums", whose instrument is the LXVST plug-in PLUGIN_NAME (found on
--       LXVST_PATH once ardour-vst-scanner has indexed it)
--   ardour7-lua ardour_session.lua create-empty DIR NAME
--       new session on the same backend with no track and no plug-in: the
--       control that shows what Ardour does without KorvelVesko
--   ardour7-lua ardour_session.lua export DIR NAME OUT_DIR SECONDS [save]
--       loads the session and exports its first SECONDS to OUT_DIR/NAME.wav; with "save" the
--       session is saved afterwards, plug-in states included
--
-- Ardour's Lua API cannot import MIDI files: between the two steps,
-- add_midi_region.py adds a MIDI region to the saved session file.

local SAMPLE_RATE = 48000
local BLOCK = 256 -- small blocks: an instrument that starts notes at block starts stays close to time
-- "Float WAV, no dither" from ardour_export/ (copy it into ~/.config/ardour7/export/):
-- exact samples, so that two exports of one session can be compared.
local WAV_PRESET = "b0d1d9a4-5b8e-4e57-9a57-6c1f0e0b7a31"

local function start_engine ()
	-- One process thread: with parallel graph threads Ardour 7.3's export
	-- corrupts its heap now and then.
	ARDOUR.config ():set_processor_usage (1)
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (backend, "the None (Dummy) audio backend is not available")
	backend:set_sample_rate (SAMPLE_RATE)
	backend:set_buffer_size (BLOCK)
	assert (AudioEngine:start (false) == 0, "the audio engine did not start")
end

local function connect_to_master (track)
	-- Headless sessions are not guaranteed to auto-connect new tracks.
	local outputs = track:output ()
	local master = Session:master_out ():input ()
	for i = 0, outputs:n_ports ():n_audio () - 1 do
		local port = outputs:audio (i)
		local target = master:audio (i % master:n_ports ():n_audio ()):name ()
		if not port:connected_to (target) then
			assert (outputs:connect (port, target, nil) == 0, "cannot connect " .. port:name () .. " to " .. target)
		end
	end
end

local function create (dir, name, plugin_name)
	assert (create_session (dir, name, SAMPLE_RATE), "cannot create the session in " .. dir)
	local instrument = ARDOUR.LuaAPI.new_plugin_info (plugin_name, ARDOUR.PluginType.LXVST)
	assert (not instrument:isnil (), "LXVST plug-in '" .. plugin_name .. "' not found: scan it and set LXVST_PATH")
	local tracks = Session:new_midi_track (
		ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
		true, instrument, nil, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal,
		true, false)
	assert (tracks:size () == 1, "cannot add the MIDI track")
	for track in tracks:iter () do
		assert (not track:nth_plugin (0):isnil (), "the track has no instrument")
		connect_to_master (track)
	end
	Session:save_state ("", false, false, false, false, false)
end

local function create_empty (dir, name)
	assert (create_session (dir, name, SAMPLE_RATE), "cannot create the session in " .. dir)
	Session:save_state ("", false, false, false, false, false)
end

local function export (dir, name, out_dir, seconds, save)
	assert (load_session (dir, name), "cannot load the session in " .. dir)
	local exporter = Session:simple_export ()
	exporter:set_name (name)
	exporter:set_folder (out_dir)
	exporter:set_range (0, math.floor (seconds * SAMPLE_RATE))
	assert (exporter:set_preset (WAV_PRESET), "the export preset \"Float WAV, no dither\" is not installed")
	assert (exporter:check_outputs (), "the master bus has no outputs to export")
	assert (exporter:run_export (), "the export failed")
	if save then
		Session:save_state ("", false, false, false, false, false)
	end
end

local command = arg[1]
start_engine ()
if command == "create" and #arg == 4 then
	create (arg[2], arg[3], arg[4])
elseif command == "create-empty" and #arg == 3 then
	create_empty (arg[2], arg[3])
elseif command == "export" and (#arg == 5 or (#arg == 6 and arg[6] == "save")) then
	export (arg[2], arg[3], arg[4], tonumber (arg[5]), #arg == 6)
else
	error ("usage: ardour_session.lua create DIR NAME PLUGIN_NAME | create-empty DIR NAME | export DIR NAME OUT_DIR SECONDS [save]")
end
-- The exporter refers to the session: collect it before the session goes away.
collectgarbage ()
close_session ()
