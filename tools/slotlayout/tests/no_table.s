@ Assembly without a core's handler table: slotlayout refuses it.
	.text
	.arm
	.global	f
f:
	bx	lr
