# The largest input libFuzzer gives each target (-max_len). Each covers the
# target's largest valid input, so whole files are explored, not just their
# first 4 KB (libFuzzer's default when the seeds are small). A target without
# an entry stops the configure step.
set(pelko_fuzz_max_len_bank_read_fuzzer 262144)       # a compressed bank: up to 205,202 bytes; a raw one 195,402
set(pelko_fuzz_max_len_lzss_fuzzer 4096)              # a compressed patch: up to 1,540 bytes
set(pelko_fuzz_max_len_markup_fuzzer 65536)           # the target reads up to 64 KB of text
set(pelko_fuzz_max_len_mts_dump_fuzzer 16384)         # a bulk dump is 408 bytes; files may hold other messages around it
set(pelko_fuzz_max_len_patch_file_fuzzer 8192)        # SysEx chunks of the longest compressed patch: 3,520 bytes
set(pelko_fuzz_max_len_scala_fuzzer 65536)            # scale and keyboard-mapping text with comments
set(pelko_fuzz_max_len_state_document_fuzzer 524288)  # a full state document: about 300 KB
set(pelko_fuzz_max_len_sysex_assembler_fuzzer 8192)   # the chunks of the longest compressed patch with their length bytes
