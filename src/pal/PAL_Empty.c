/* Keeps the platform libraries non-empty while their sources are being written. */
