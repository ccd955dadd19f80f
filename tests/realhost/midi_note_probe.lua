ardour {
	["type"]    = "dsp",
	name        = "MIDI Note Probe",
	category    = "Utility",
	license     = "MIT",
	author      = "Vaskor",
	description = [[Passes everything through, counts the note-ons that reach it, keeping the last one, and keeps the peak of the audio that reaches it, for a session script to read.]]
}

-- Shared memory, read by the session script:
--   0: note-ons seen   1: status byte of the last   2: its note   3: its velocity
--   4: the audio peak so far, in millionths of full scale
function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
	self:shmem ():allocate (5)
	self:shmem ():clear ()
end

function dsp_configure (ins, outs)
	n_out = outs
end

function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
	local shm = self:shmem ()
	local peak = shm:atomic_get_int (4) / 1e6
	for channel = 0, n_out:n_audio () - 1 do
		local audio = in_map:get (ARDOUR.DataType ("audio"), channel)
		if audio ~= ARDOUR.ChanMapping.Invalid then
			peak = ARDOUR.DSP.compute_peak (bufs:get_audio (audio):data (offset), n_samples, peak)
		end
	end
	shm:atomic_set_int (4, math.ceil (peak * 1e6))

	ARDOUR.DSP.process_map (bufs, n_out, in_map, out_map, n_samples, offset)
	local midi = in_map:get (ARDOUR.DataType ("midi"), 0)
	if midi == ARDOUR.ChanMapping.Invalid then
		return
	end
	for _, event in pairs (bufs:get_midi (midi):table ()) do
		local bytes = event:buffer ():array ()
		if event:size () == 3 and (bytes[1] & 0xf0) == 0x90 and bytes[3] > 0 then
			shm:atomic_set_int (0, shm:atomic_get_int (0) + 1)
			shm:atomic_set_int (1, bytes[1])
			shm:atomic_set_int (2, bytes[2])
			shm:atomic_set_int (3, bytes[3])
		end
	end
end
