-- One Ardour session around the plug-in, driven by Ardour's Lua session
-- interpreter in two runs:
--
--   create FOLDER NAME SETTING...  makes a new session with the plug-in and the
--       MIDI note probe on a MIDI track, makes each setting ("parameter
--       name=plain value") through the host's parameter controls, plays a few
--       seconds, then saves and closes the session;
--   reload FOLDER NAME PARAMETER...  loads the saved session, reads the named
--       parameters back from the plug-in, plays again and closes.
--
-- Findings are printed as "result<TAB>key<TAB>value" lines; the last one,
-- "result<TAB>finished<TAB>mode", says that the run got to its end. Any
-- failure raises a Lua error, which ends the interpreter with status 1.

local PLUGIN = "VaskorOstrilon"
local TRACK = "Sequencer"
local PROBE = "MIDI Note Probe"

local function report (key, value)
	print ("result\t" .. key .. "\t" .. tostring (value))
end

local function start_engine ()
	-- The dummy back-end: no audio device, no display, time runs as on a
	-- real device.
	if AudioEngine:set_backend ("None (Dummy)", "", ""):isnil () then
		error ("Ardour has no dummy audio back-end", 0)
	end
end

local function parameter_index (plugin, name)
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == name then
			return i
		end
	end
	error ("the host lists no parameter named '" .. name .. "'", 0)
end

local function report_values (insert, names)
	local plugin = insert:to_insert ():plugin (0)
	for _, name in ipairs (names) do
		local value = ARDOUR.LuaAPI.get_processor_param (insert, parameter_index (plugin, name), true)
		report ("value:" .. name, string.format ("%.6f", value))
	end
end

local function play (seconds)
	local start = Session:transport_sample ()
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	sleep (seconds)
	report ("rolling", Session:transport_rolling () and 1 or 0)
	report ("samples-played", Session:transport_sample () - start)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	sleep (0.5)
end

local function report_probe (track)
	local probe = track:nth_plugin (1)
	if probe:isnil () or probe:name () ~= PROBE then
		error ("the MIDI note probe is not behind the plug-in", 0)
	end
	local shm = probe:to_insert ():plugin (0):to_luaproc ():shmem ()
	report ("note-ons", shm:atomic_get_int (0))
	report ("last-status", shm:atomic_get_int (1))
	report ("last-note", shm:atomic_get_int (2))
	report ("last-velocity", shm:atomic_get_int (3))
	report ("audio-peak-millionths", shm:atomic_get_int (4))
end

local function create (folder, name, settings)
	start_engine ()
	if not create_session (folder, name, 48000) then
		error ("Ardour could not create the session", 0)
	end
	if ARDOUR.LuaAPI.new_plugin_info (PLUGIN, ARDOUR.PluginType.VST3):isnil () then
		error ("Ardour's plug-in manager lists no VST3 plug-in named " .. PLUGIN, 0)
	end
	local tracks = Session:new_midi_track (
		ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1), ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2),
		false, ARDOUR.PluginInfo (), nil, nil, 1, TRACK,
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	if tracks:size () ~= 1 then
		error ("Ardour did not create the MIDI track", 0)
	end
	local track = tracks:front ()

	local insert = ARDOUR.LuaAPI.new_plugin (Session, PLUGIN, ARDOUR.PluginType.VST3, "")
	if insert:isnil () then
		error ("Ardour could not instantiate " .. PLUGIN, 0)
	end
	if track:add_processor_by_index (insert, 0, nil, true) ~= 0 then
		error ("Ardour could not put " .. PLUGIN .. " on the MIDI track", 0)
	end
	local probe = ARDOUR.LuaAPI.new_luaproc (Session, PROBE)
	if probe:isnil () or track:add_processor_by_index (probe, 1, nil, true) ~= 0 then
		error ("Ardour could not put the MIDI note probe behind the plug-in", 0)
	end

	local plugin = insert:to_insert ():plugin (0)
	report ("plugin-name", plugin:name ())
	report ("parameter-count", plugin:parameter_count ())
	local names = {}
	for _, setting in ipairs (settings) do
		if not ARDOUR.LuaAPI.set_processor_param (insert, parameter_index (plugin, setting.name), setting.value) then
			error ("the host refused " .. setting.name .. " = " .. setting.value, 0)
		end
		names[#names + 1] = setting.name
	end

	play (3)
	report_probe (track)
	report_values (insert, names)
	if Session:save_state ("", false, false, false, false, false) ~= 0 then
		error ("Ardour could not save the session", 0)
	end
	close_session ()
end

local function reload (folder, name, names)
	start_engine ()
	if not load_session (folder, name) then
		error ("Ardour could not load the saved session", 0)
	end
	local track = Session:route_by_name (TRACK)
	if track:isnil () then
		error ("the reloaded session has no track " .. TRACK, 0)
	end
	local insert = track:nth_plugin (0)
	if insert:isnil () or insert:name () ~= PLUGIN then
		error ("the reloaded track does not hold " .. PLUGIN, 0)
	end
	report_values (insert, names)
	play (2)
	report_probe (track)
	close_session ()
end

local mode, folder, name = arg[1], arg[2], arg[3]
local rest = {}
for i = 4, #arg do
	rest[#rest + 1] = arg[i]
end
if mode == "create" then
	local settings = {}
	for _, text in ipairs (rest) do
		local setting, value = text:match ("^(.*)=([^=]*)$")
		if not setting or not tonumber (value) then
			error ("a setting reads 'parameter name=plain value', not '" .. text .. "'", 0)
		end
		settings[#settings + 1] = { name = setting, value = tonumber (value) }
	end
	create (folder, name, settings)
elseif mode == "reload" then
	reload (folder, name, rest)
else
	error ("the first argument is 'create' or 'reload'", 0)
end
report ("finished", mode)
