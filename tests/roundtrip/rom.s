| A Genesis ROM of the editor's own for the emulator round trip: it fills the party's RAM and the
| money with a known pattern once, then idles with interrupts off, so that whatever an edit puts in
| RAM stays there until the emulator saves its next state.
|   m68k-linux-gnu-as -m68000 rom.s -o rom.o
|   m68k-linux-gnu-ld -Ttext=0 -e start --oformat=binary rom.o -o rom.bin

        .text
| The 68000's vectors: the stack's top, then where to start. Every other exception idles too.
        .long   0x00FFFE00              | the stack, clear of the party and the money
        .long   start
        .rept   62
        .long   idle
        .endr

| The cartridge header BlastEm and Mednafen read: "SEGA" at $100 is what they and the TMSS look for.
        .org    0x100
        .ascii  "SEGA MEGA DRIVE "
        .ascii  "(C)VSSE 2027.JAN"
        .ascii  "VARNOK ROUND TRIP                               "
        .ascii  "VARNOK ROUND TRIP                               "
        .ascii  "GM 00000000-00"
        .word   0                       | checksum: neither emulator checks it
        .ascii  "J               "
        .long   0, rom_end - 1          | ROM
        .long   0x00FF0000, 0x00FFFFFF  | RAM
        .ascii  "            "          | no backup RAM
        .ascii  "            "          | no modem
        .ascii  "                                        "
        .ascii  "JUE             "

        .equ    PARTY, 0x00FFE800       | the 30 records of 56 bytes
        .equ    PARTY_BYTES, 1680
        .equ    MONEY, 0x00FFF600
        .equ    VERSION, 0x00A10001     | the console's version register
        .equ    TMSS, 0x00A14000

        .globl  start
start:  move.w  #0x2700, %sr            | no interrupts: nothing runs but the loop below
| A console with the TMSS halts the 68000 unless "SEGA" is written here; a version of 0 has none.
        move.b  VERSION, %d0
        andi.b  #0x0F, %d0
        beq.s   fill
        move.l  #0x53454741, TMSS
| Byte i of the party is (i * 7 + 3) & 0xFF: every record differs, so a misplaced edit shows.
fill:   lea     PARTY, %a0
        move.w  #PARTY_BYTES - 1, %d1
        moveq   #3, %d0
1:      move.b  %d0, (%a0)+
        addq.b  #7, %d0
        dbra    %d1, 1b
        move.l  #0x12345678, MONEY
| From here on RAM is only what a loaded state puts there.
idle:   bra.s   idle

        .align  2
rom_end:
