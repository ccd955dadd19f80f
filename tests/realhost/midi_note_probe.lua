ardour {
	["type"]    = "dsp",
	name        = "MIDI Note Probe",
	category    = "Utility",
	license     = "MIT",
	author      = "Vaskor",
	description = [[Passes everything through and counts the note-ons that reach it, keeping the last one, for a session script to read.]]
}

-- Shared memory, read by the session script:
--   0: note-ons seen   1: status byte of the last   2: its note   3: its velocity
function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = -1, audio_out = -1 } }
end

function dsp_init (rate)
	self:shmem ():allocate (4)
	self:shmem ():clear ()
end

function dsp_configure (ins, outs)
	n_out = outs
end

function dsp_runmap (bufs, in_map, out_map, n_samples, offset)
	ARDOUR.DSP.process_map (bufs, n_out, in_map, out_map, n_samples, offset)
	local midi = in_map:get (ARDOUR.DataType ("midi"), 0)
	if midi == ARDOUR.ChanMapping.Invalid then
		return
	end
	local shm = self:shmem ()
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
